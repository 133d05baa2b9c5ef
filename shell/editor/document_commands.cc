// The document: the editor's text as a script source, New, Open, Save, Save
// As and the save-changes prompt.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "base/text.h"
#include "commands/windows/file_dialog_routine.h"
#include "host/dialogs.h"
#include "shell/console/script_load.h"
#include "shell/editor/editor_window.h"
#include "shell/editor/script_editor.h"

namespace brisquel {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int EditorWindow::LineCount() const {
  return editor_->blockCount();
}

// Indexes run from 0. One outside the text gives an empty string, just as a blank line does, so a
// caller tells the two apart by LineCount.
std::string EditorWindow::Line(int index) const {
  if (index < 0 || index >= editor_->blockCount()) return "";
  return editor_->document()->findBlockByNumber(index).text().toStdString();
}

void EditorWindow::ReplaceText(std::string_view text, std::string_view name,
                               std::string_view path) {
  // Taken from the text as it came in, because the editor gets it without carriage returns.
  // WriteDocument passes this value to WithLineEnds when saving.
  line_end_ = LineEndOf(text);
  // While this is set, the handler connected in CreateEditor ignores the document's change signal,
  // so loading text does not count as an edit.
  replacing_ = true;
  editor_->setPlainText(ToQString(WithoutCarriageReturns(text)));
  replacing_ = false;
  name_ = name;
  path_ = path;
  SetTitle(name_);
  editor_->setFocus();
  SetModified(false);
}

void EditorWindow::SetTitle(std::string_view name) {
  setWindowTitle(ToQString("Brisquel - " + std::string(name)));
}

// True tells the caller it may go on. With nothing modified there is no question; No goes on
// without writing, and any answer but Yes or No gives false. An untitled document needs a file
// first, and leaving that dialog without choosing also gives false.
bool EditorWindow::SaveChangesPrompt() {
  if (!modified_) return true;
  DialogButton answer =
      dialogs_.MessageBox("Save current changes to " + name_ + "?", "Brisquel",
                          mb::kYesNoCancel | mb::kIconQuestion);
  if (answer == DialogButton::kNo) return true;
  if (answer != DialogButton::kYes) return false;
  if (EqualsIgnoreCase(name_, kUntitled)) {
    if (RunFileDialog(dialogs_, file_dialog::kSaveAs, &name_, &path_) !=
        file_dialog::kChosen) {
      return false;
    }
  }
  WriteDocument();
  return true;
}

void EditorWindow::NewDocument() {
  line_end_ = "\r\n";
  // The old path stays while the name returns to kUntitled. Save goes by the name, so it still
  // asks for a file.
  ReplaceText("", kUntitled, path_);
}

// Does not ask about unsaved changes itself; Command calls SaveChangesPrompt first.
void EditorWindow::OpenDocument() {
  std::string name;
  std::string path;
  if (RunFileDialog(dialogs_, 0, &name, &path) != file_dialog::kChosen) {
    return;
  }
  LoadDocument(name, path);
}

// The document is replaced only after the whole file has been read. On any failure a message is
// shown and the old text, name and path stay as they were.
bool EditorWindow::LoadDocument(const std::string& name,
                                const std::string& path) {
  std::string bytes;
  switch (ReadScriptFile(ToQString(path), &bytes)) {
    case ReadStatus::kRead: break;
    case ReadStatus::kCannotOpen:
      ShowMessage("Unable to open file.", "Brisquel", mb::kIconExclamation);
      return false;
    case ReadStatus::kTooLarge:
      ShowMessage("File too large to open.", "Brisquel", mb::kIconExclamation);
      return false;
    case ReadStatus::kReadError:
      ShowMessage("Error reading " + name + ".", "Brisquel",
                  mb::kIconExclamation);
      return false;
  }
  ReplaceText(DecodeScriptText(bytes), Utf8Upper(name), path);
  recent_.Add(ToQString(path));
  return true;
}

void EditorWindow::OpenRecent(int index) {
  QStringList paths = recent_.Paths();
  if (index < 0 || index >= paths.size()) return;
  QString path = paths[index];
  if (!SaveChangesPrompt()) return;
  // The entry is dropped only when loading failed and the file no longer exists; one that exists
  // but cannot be read keeps its place.
  if (!LoadDocument(QFileInfo(path).fileName().toStdString(),
                    path.toStdString()) &&
      !QFileInfo::exists(path)) {
    // A file that is gone stays gone from the list.
    recent_.Remove(path);
  }
  RebuildRecentMenu();
}

void EditorWindow::Save() {
  if (EqualsIgnoreCase(name_, kUntitled)) {
    SaveAs();
    return;
  }
  // A named document without changes is not written again.
  if (modified_) WriteDocument();
  editor_->setFocus();
}

void EditorWindow::SaveAs() {
  // The chosen file becomes the document's at once, even if writing fails.
  if (RunFileDialog(dialogs_, file_dialog::kSaveAs, &name_, &path_) !=
      file_dialog::kChosen) {
    return;
  }
  WriteDocument();
  editor_->setFocus();
}

// Needs path_ to be set. The modified mark is cleared only after a complete write, so a failed one
// leaves the document marked as changed.
bool EditorWindow::WriteDocument() {
  std::string bytes =
      WithLineEnds(editor_->toPlainText().toStdString(), line_end_);
  switch (WriteScriptFile(ToQString(path_), bytes, writer_)) {
    case WriteStatus::kWritten: break;
    case WriteStatus::kCannotCreate:
      ShowMessage("Unable to write to file.", "Brisquel", mb::kOk);
      return false;
    case WriteStatus::kShortWrite:
      ShowMessage("Error writing to " + name_ + ".", "Error", mb::kIconStop);
      return false;
  }
  SetModified(false);
  SetTitle(name_);
  recent_.Add(ToQString(path_));
  return true;
}

}  // namespace brisquel
