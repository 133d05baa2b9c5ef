// The main window's construction, menus and the commands that do not touch
// files.
#include "shell/editor/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QUrl>

#include "host/dialogs.h"
#include "interp/expressions.h"
#include "interp/machine.h"
#include "shell/editor/about_box.h"
#include "shell/editor/insert_templates.h"
#include "shell/editor/manual.h"

namespace brisquel {
namespace {

constexpr int kEditorId = 301;

}  // namespace

EditorWindow::EditorWindow(DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
  open_url_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  setWindowIcon(ProgramIcon());
  CreateEditor();
  CreateFileMenu();
  CreateEditMenu();
  CreateInsertMenu();
  CreateHelpMenu();
  SetTitle(kUntitled);
  resize(640, 480);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::CreateEditor() {
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("ScriptEditor");
  editor_->setProperty("controlId", kEditorId);
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setFrameShape(QFrame::NoFrame);
  QFont font = editor_->font();
  font.setStyleHint(QFont::TypeWriter);
  font.setFamily("Monospace");
  editor_->setFont(font);
  setCentralWidget(editor_);
  setFocusProxy(editor_);
  connect(editor_->document(), &QTextDocument::contentsChanged, this, [this] {
    if (!replacing_) modified_ = true;
  });
}

QAction* EditorWindow::AddAction(QMenu* menu, int id, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { Command(id); });
  actions_[id] = action;
  return action;
}

void EditorWindow::CreateFileMenu() {
  QMenu* menu = menuBar()->addMenu("&File");
  AddAction(menu, menu_id::kNew, "&New...");
  AddAction(menu, menu_id::kOpen, "&Open...");
  AddAction(menu, menu_id::kRun, "&Run...");
  menu->addSeparator();
  AddAction(menu, menu_id::kSave, "&Save");
  AddAction(menu, menu_id::kSaveAs, "Save &As...");
  menu->addSeparator();
  AddAction(menu, menu_id::kExit, "E&xit");
}

void EditorWindow::CreateEditMenu() {
  edit_menu_ = menuBar()->addMenu("&Edit");
  AddAction(edit_menu_, menu_id::kCut, "Cu&t");
  AddAction(edit_menu_, menu_id::kCopy, "&Copy");
  AddAction(edit_menu_, menu_id::kPaste, "&Paste");
  edit_menu_->addSeparator();
  AddAction(edit_menu_, menu_id::kGoto, "&Goto...");
  connect(edit_menu_, &QMenu::aboutToShow, this, &EditorWindow::UpdateEditMenu);
}

void EditorWindow::CreateInsertMenu() {
  QMenu* insert = menuBar()->addMenu("&Insert");
  for (const InsertMenu& sub : InsertMenus()) {
    QMenu* menu = insert->addMenu(sub.title);
    for (const InsertItem& item : sub.items) {
      // A bar marks where a new column of the long lists begins.
      if (item.new_column) menu->addSeparator();
      AddAction(menu, item.id, item.caption);
    }
  }
}

void EditorWindow::CreateHelpMenu() {
  QMenu* menu = menuBar()->addMenu("&Help");
  AddAction(menu, menu_id::kHelpIndex, "&Index...");
  AddAction(menu, menu_id::kHelpOnHelp, "&How to use Help...");
  menu->addSeparator();
  AddAction(menu, menu_id::kAbout, "&About Brisquel...");
}

QAction* EditorWindow::Action(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void EditorWindow::Command(int id) {
  if (id >= 200 && id < 600) {
    InsertTemplate(id);
    return;
  }
  switch (id) {
    case menu_id::kNew:
      if (SaveChangesPrompt()) NewDocument();
      break;
    case menu_id::kOpen:
      if (SaveChangesPrompt()) OpenDocument();
      break;
    case menu_id::kRun: RunJob(); break;
    case menu_id::kSave: Save(); break;
    case menu_id::kSaveAs: SaveAs(); break;
    case menu_id::kExit: close(); break;
    case menu_id::kCut: editor_->cut(); break;
    case menu_id::kCopy: editor_->copy(); break;
    case menu_id::kPaste: editor_->paste(); break;
    case menu_id::kGoto: GotoLine(); break;
    case menu_id::kHelpIndex: OpenManual(""); break;
    case menu_id::kHelpOnHelp: OpenManual(kManualHelpSection); break;
    case menu_id::kAbout: ShowAbout(); break;
    default: break;
  }
}

void EditorWindow::InsertTemplate(int id) {
  const InsertItem* item = FindInsertItem(id);
  if (item == nullptr) return;
  std::string_view text = item->Template();
  editor_->textCursor().insertText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  editor_->setFocus();
}

void EditorWindow::UpdateEditMenu() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  Action(menu_id::kPaste)->setEnabled(data != nullptr && data->hasText());
  bool selection = editor_->textCursor().hasSelection();
  Action(menu_id::kCut)->setEnabled(selection);
  Action(menu_id::kCopy)->setEnabled(selection);
}

void EditorWindow::GotoLine() {
  std::string answer = "1";
  if (!dialogs_.InputBox("Goto which line number?", "Goto", &answer) ||
      answer.empty()) {
    return;
  }
  int lines = LineCount();
  int32_t value = 0;
  int width = 0;
  int result = kEndOfLine + 1;  // no machine: nothing to read with
  if (machine_) result = ReadOperand(*machine_, answer, 0, &value, &width);
  int16_t line = static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF);
  if (result > 256 || line > lines || line < 1) {
    ShowMessage("Not a valid line number.", "Brisquel", mb::kOk);
    return;
  }
  QTextCursor cursor(editor_->document()->findBlockByNumber(line - 1));
  editor_->setTextCursor(cursor);
  editor_->ensureCursorVisible();
  editor_->setFocus();
}

void EditorWindow::RunJob() {
  hide();
  if (run_) run_();
  // Shown again without taking the focus from whatever is active now.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  editor_->setFocus();
}

void EditorWindow::OpenManual(const QString& fragment) {
  QString path = ManualPath();
  QUrl url = QUrl::fromLocalFile(path);
  if (!fragment.isEmpty()) url.setFragment(fragment);
  if (path.isEmpty() || !open_url_(url)) {
    ShowMessage("Unable to open the manual.", "Brisquel", mb::kIconExclamation);
  }
}

void EditorWindow::ShowAbout() {
  AboutBox box(this);
  box.exec();
  editor_->setFocus();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  if (SaveChangesPrompt()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void EditorWindow::ShowMessage(const std::string& text,
                               const std::string& caption, uint16_t style) {
  dialogs_.MessageBox(text, caption, style);
}

}  // namespace brisquel
