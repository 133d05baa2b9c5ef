// The main window's construction, menus and the commands that do not touch
// files.
#include "shell/editor/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include "host/dialogs.h"
#include "interp/expressions.h"
#include "interp/machine.h"
#include "shell/editor/about_box.h"
#include "shell/editor/find_bar.h"
#include "shell/editor/insert_templates.h"
#include "shell/editor/manual.h"
#include "shell/editor/pictures.h"
#include "shell/editor/script_editor.h"

namespace brisquel {
namespace {

constexpr int kEditorId = 301;

// The fallback serves only where the platform binds nothing to `key`. With neither, the list is
// empty and the action gets no key.
QList<QKeySequence> Standard(QKeySequence::StandardKey key,
                             const QKeySequence& fallback = {}) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty() && !fallback.isEmpty()) keys << fallback;
  return keys;
}

// A path as the Recent Files menu shows it, the home directory as "~".
QString ShortPath(const QString& path) {
  QString home = QDir::homePath();
  // The slash is part of the comparison, so with the home "/home/ann" the path "/home/ann/a.txt"
  // becomes "~/a.txt" while "/home/anna/a.txt" stays whole.
  if (!home.isEmpty() && home != "/" && path.startsWith(home + "/")) {
    return "~" + path.mid(home.size());
  }
  return path;
}

}  // namespace

EditorWindow::EditorWindow(DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
  // False, whether no browser is available or opening failed, makes OpenManual show the page in
  // its own window.
  open_url_ = [](const QUrl& url) {
    return BrowserAvailable() && QDesktopServices::openUrl(url);
  };
  setWindowIcon(ProgramIcon());
  // The editor comes first because the Edit menu connects to it and reads its selection, and the
  // status bar reads its caret. The shortcuts come after the menus, since SetKeys needs the
  // actions to exist.
  CreateEditor();
  CreateFileMenu();
  CreateEditMenu();
  CreateInsertMenu();
  CreateHelpMenu();
  CreateStatusBar();
  CreateShortcuts();
  SetTitle(kUntitled);
  QSize size(760, 540);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // At most nine tenths of the usable screen: on one of 800 by 600 the window opens at 720 by
    // 540.
    size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  }
  resize(size);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::CreateEditor() {
  editor_ = new ScriptEditor;
  editor_->setObjectName("ScriptEditor");
  editor_->setProperty("controlId", kEditorId);
  find_bar_ = new FindBar(editor_);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(editor_);
  layout->addWidget(find_bar_);
  setCentralWidget(central);
  // Focus given to the window goes on to the text.
  setFocusProxy(editor_);
  // The document's own flag follows edits only; contentsChanged would also
  // come for colouring anew.
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          [this](bool changed) {
            // Only a change to modified counts. Undoing back to the saved text reports false here
            // and leaves modified_ set; SetModified(false) is what clears it.
            if (changed && !replacing_) SetModified(true);
          });
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this,
          &EditorWindow::UpdatePosition);
  connect(find_bar_, &FindBar::Message, this,
          [this](const QString& text) { statusBar()->showMessage(text); });
}

// Ties an id to a menu entry: triggering it calls Command with the id, and Action finds it by the
// id later. Adding an id again replaces the entry in actions_, so ids must be distinct among the
// entries in use.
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
  menu->addSeparator();
  // Disabled except while RunJob has a job going.
  AddAction(menu, menu_id::kStop, "S&top")->setEnabled(false);
  menu->addSeparator();
  recent_menu_ = menu->addMenu("Recent &Files");
  recent_menu_->setObjectName("RecentFiles");
  // Opening and saving add to recent_ without touching the menu, so it is filled anew each time it
  // is about to show.
  connect(recent_menu_, &QMenu::aboutToShow, this,
          &EditorWindow::RebuildRecentMenu);
  RebuildRecentMenu();
}

void EditorWindow::CreateEditMenu() {
  edit_menu_ = menuBar()->addMenu("&Edit");
  AddAction(edit_menu_, menu_id::kCut, "Cu&t");
  AddAction(edit_menu_, menu_id::kCopy, "&Copy");
  AddAction(edit_menu_, menu_id::kPaste, "&Paste");
  edit_menu_->addSeparator();
  AddAction(edit_menu_, menu_id::kGoto, "&Goto...");
  edit_menu_->addSeparator();
  AddAction(edit_menu_, menu_id::kUndo, "&Undo")->setEnabled(false);
  AddAction(edit_menu_, menu_id::kRedo, "&Redo")->setEnabled(false);
  edit_menu_->addSeparator();
  AddAction(edit_menu_, menu_id::kFind, "&Find...");
  AddAction(edit_menu_, menu_id::kFindNext, "Find &Next");
  AddAction(edit_menu_, menu_id::kFindPrevious, "Find Pre&vious");
  AddAction(edit_menu_, menu_id::kReplace, "R&eplace...");
  edit_menu_->addSeparator();
  AddAction(edit_menu_, menu_id::kJumpToPartner, "&Jump to Label or Loop");
  AddAction(edit_menu_, menu_id::kSelectAll, "Select &All");
  connect(edit_menu_, &QMenu::aboutToShow, this, &EditorWindow::UpdateEditMenu);
  // Kept current between openings too, so that the keys act as the menu
  // would.
  connect(editor_, &QPlainTextEdit::copyAvailable, this,
          &EditorWindow::UpdateEditMenu);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
          &EditorWindow::UpdateEditMenu);
  // Undo and Redo follow the editor's own signals, which is why they start disabled and
  // UpdateEditMenu leaves them alone.
  connect(editor_, &QPlainTextEdit::undoAvailable, Action(menu_id::kUndo),
          &QAction::setEnabled);
  connect(editor_, &QPlainTextEdit::redoAvailable, Action(menu_id::kRedo),
          &QAction::setEnabled);
  UpdateEditMenu();
}

void EditorWindow::CreateInsertMenu() {
  QMenu* insert = menuBar()->addMenu("&Insert");
  for (const InsertMenu& sub : InsertMenus()) {
    QMenu* menu = insert->addMenu(sub.title);
    // Grouped by what the items work on, each group in the list's order,
    // so that no menu grows taller than a screen.
    for (InsertFamily family : sub.families) {
      QMenu* group = nullptr;
      for (const InsertItem& item : sub.items) {
        // The group is made at the first item that belongs to it, so a family without items in
        // this menu leaves no empty submenu.
        if (item.family != family) continue;
        if (group == nullptr) {
          group = menu->addMenu(FamilyTitle(family));
          // QMenu does not show its actions' tool tips unless told to.
          group->setToolTipsVisible(true);
        }
        // The item's id must lie in the range that Command hands to InsertTemplate.
        QAction* action = AddAction(group, item.id, item.caption);
        QString text = QString::fromUtf8(item.Template().data(),
                                         int(item.Template().size()));
        action->setToolTip(text);
        action->setStatusTip(text);
      }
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

void EditorWindow::CreateStatusBar() {
  position_label_ = new QLabel(this);
  position_label_->setObjectName("Position");
  modified_label_ = new QLabel(this);
  modified_label_->setObjectName("ModifiedState");
  desktop_label_ = new QLabel(this);
  desktop_label_->setObjectName("Desktop");
  for (QLabel* label : {position_label_, modified_label_, desktop_label_}) {
    label->setContentsMargins(8, 0, 8, 0);
  }
  // The window frame resizes the window; a grip would only crowd the labels.
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addPermanentWidget(position_label_);
  statusBar()->addPermanentWidget(modified_label_);
  statusBar()->addPermanentWidget(desktop_label_);
  // Both calls fill labels made above. UpdatePosition uses its label without a check, so it cannot
  // come earlier.
  UpdatePosition();
  SetModified(false);
}

// Gives the action those keys that no earlier call has taken; the first claim wins, and an action
// may end up with none. The id must already be in actions_, as the result of Action is used
// unchecked.
void EditorWindow::SetKeys(int id, QList<QKeySequence> keys) {
  // A sequence two actions claim would trigger neither.
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [this](const QKeySequence& key) {
                              return key.isEmpty() ||
                                     assigned_keys_.contains(key);
                            }),
             keys.end());
  Action(id)->setShortcuts(keys);
  assigned_keys_ << keys;
}

// The order of these calls settles conflicts. If the platform lists F3 and Ctrl+G for Find Next,
// Goto has already taken Ctrl+G and Find Next keeps F3 alone. A new shortcut should be placed with
// that in mind.
void EditorWindow::CreateShortcuts() {
  SetKeys(menu_id::kNew, Standard(QKeySequence::New));
  SetKeys(menu_id::kOpen, Standard(QKeySequence::Open));
  SetKeys(menu_id::kRun, {QKeySequence(Qt::Key_F5)});
  SetKeys(menu_id::kSave, Standard(QKeySequence::Save));
  SetKeys(menu_id::kSaveAs,
          Standard(QKeySequence::SaveAs, QKeySequence("Ctrl+Shift+S")));
  SetKeys(menu_id::kExit, Standard(QKeySequence::Quit, QKeySequence("Ctrl+Q")));
  SetKeys(menu_id::kStop, {QKeySequence(Qt::CTRL | Qt::Key_Pause)});
  SetKeys(menu_id::kCut, Standard(QKeySequence::Cut));
  SetKeys(menu_id::kCopy, Standard(QKeySequence::Copy));
  SetKeys(menu_id::kPaste, Standard(QKeySequence::Paste));
  // Before Find Next, which some desktops also give Ctrl+G.
  SetKeys(menu_id::kGoto, {QKeySequence("Ctrl+G"), QKeySequence("Ctrl+L")});
  SetKeys(menu_id::kUndo, Standard(QKeySequence::Undo));
  SetKeys(menu_id::kRedo, Standard(QKeySequence::Redo));
  SetKeys(menu_id::kFind, Standard(QKeySequence::Find));
  SetKeys(menu_id::kFindNext,
          Standard(QKeySequence::FindNext, QKeySequence(Qt::Key_F3)));
  SetKeys(menu_id::kFindPrevious,
          Standard(QKeySequence::FindPrevious, QKeySequence("Shift+F3")));
  SetKeys(menu_id::kReplace,
          Standard(QKeySequence::Replace, QKeySequence("Ctrl+H")));
  SetKeys(menu_id::kJumpToPartner, {QKeySequence(Qt::Key_F12)});
  SetKeys(menu_id::kSelectAll, Standard(QKeySequence::SelectAll));
  SetKeys(menu_id::kHelpIndex,
          Standard(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
  // Comes last so that the editor is given the complete list of keys in use by the window.
  editor_->SetWindowShortcuts(assigned_keys_);
}

// Gives null for an id that has no entry now, such as a recent file beyond the present list.
QAction* EditorWindow::Action(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

// Menu entries and their shortcuts all arrive here. Ids from 200 to 599 are taken as insert
// templates before anything else is looked at, so a menu_id in that range would not reach the
// switch.
void EditorWindow::Command(int id) {
  if (id >= 200 && id < 600) {
    InsertTemplate(id);
    return;
  }
  if (id >= menu_id::kRecentFirst &&
      id < menu_id::kRecentFirst + RecentFiles::kMaximum) {
    // The distance from kRecentFirst is the index into the list, matching the ids that
    // RebuildRecentMenu gives out.
    OpenRecent(id - menu_id::kRecentFirst);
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
    // Closing goes through closeEvent, which asks about unsaved changes, so there is no prompt
    // here.
    case menu_id::kExit: close(); break;
    case menu_id::kCut: editor_->cut(); break;
    case menu_id::kCopy: editor_->copy(); break;
    case menu_id::kPaste: editor_->paste(); break;
    case menu_id::kGoto: GotoLine(); break;
    case menu_id::kHelpIndex: OpenManual(""); break;
    case menu_id::kHelpOnHelp: OpenManual(kManualHelpSection); break;
    case menu_id::kAbout: ShowAbout(); break;
    case menu_id::kStop:
      // Nothing happens until SetStopHandler has supplied a handler.
      if (stop_) stop_();
      break;
    case menu_id::kClearRecent:
      recent_.Clear();
      RebuildRecentMenu();
      break;
    case menu_id::kUndo: editor_->undo(); break;
    case menu_id::kRedo: editor_->redo(); break;
    // The argument tells the two uses of the bar apart: false for Find, true for Replace.
    case menu_id::kFind: find_bar_->Open(false); break;
    case menu_id::kFindNext: find_bar_->FindNext(); break;
    case menu_id::kFindPrevious: find_bar_->FindPrevious(); break;
    case menu_id::kReplace: find_bar_->Open(true); break;
    case menu_id::kJumpToPartner:
      if (!editor_->JumpToPartner()) {
        statusBar()->showMessage(
            "Put the caret on a Goto, OnErr, For or Next line to jump.");
      }
      break;
    case menu_id::kSelectAll: editor_->selectAll(); break;
    default: break;
  }
}

// The template goes in at the caret and takes the place of any selected text. An id without an
// item is ignored.
void EditorWindow::InsertTemplate(int id) {
  const InsertItem* item = FindInsertItem(id);
  if (item == nullptr) return;
  std::string_view text = item->Template();
  editor_->textCursor().insertText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  editor_->setFocus();
}

// Paste depends on the clipboard holding text, Cut and Copy on a selection. A disabled action's
// shortcut does not fire either, so this must run whenever the clipboard or the selection changes
// and not just when the menu opens.
void EditorWindow::UpdateEditMenu() {
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  // The clipboard may have no data to offer, hence the test for null.
  Action(menu_id::kPaste)
      ->setEnabled(clipboard != nullptr && clipboard->hasText());
  bool selection = editor_->textCursor().hasSelection();
  Action(menu_id::kCut)->setEnabled(selection);
  Action(menu_id::kCopy)->setEnabled(selection);
}

void EditorWindow::GotoLine() {
  std::string answer = "1";
  // Cancelling and an empty answer both leave the caret where it was, without a message.
  if (!dialogs_.InputBox("Goto which line number?", "Goto", &answer) ||
      answer.empty()) {
    return;
  }
  int lines = LineCount();
  int32_t value = 0;
  int width = 0;
  int result = kEndOfLine + 1;  // no machine: nothing to read with
  // The interpreter's own ReadOperand reads the answer, which is why a machine is needed. Without
  // one, `value` stays 0 and the range check below refuses it.
  if (machine_) result = ReadOperand(*machine_, answer, 0, &value, &width);
  // Only the low 16 bits count, taken as a signed number: 40000 becomes -25536 and is refused,
  // while 65537 becomes 1.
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

// Runs the job with the editor out of sight and then reports on it. Marks of the previous run go
// first, so that those left afterwards belong to this one. RaiseWindow takes a hidden window as
// the sign of a running job, so hiding and showing must enclose the whole run.
void EditorWindow::RunJob() {
  editor_->ClearErrorMarks();
  Action(menu_id::kStop)->setEnabled(true);
  hide();
  // Blocks until the job ends. Without a handler the default report stands for a completed job
  // with no errors.
  JobReport report = run_ ? run_() : JobReport();
  // Shown again without taking the focus from whatever is active now.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  // Put back so that later calls of show activate the window as usual.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  Action(menu_id::kStop)->setEnabled(false);
  ShowJobReport(report);
  editor_->setFocus();
}

// Failed lines take precedence over how the job ended: a job with errors that was then broken off
// shows its last error and not the break. Each error marks its line, and the caret goes to the
// last one.
void EditorWindow::ShowJobReport(const JobReport& report) {
  for (const ReportedError& error : report.errors) {
    // Reports count lines from 1 and the editor from 0.
    editor_->SetErrorMark(error.line - 1,
                          QString::fromStdString(error.message));
  }
  if (!report.errors.empty()) {
    const ReportedError& last = report.errors.back();
    QTextBlock block = editor_->document()->findBlockByNumber(last.line - 1);
    // A line the document does not have is skipped for the caret, but its message still appears
    // below.
    if (block.isValid()) {
      QTextCursor cursor(block);
      // Keeping the anchor selects the line from its start to its end.
      cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      editor_->setTextCursor(cursor);
      editor_->ensureCursorVisible();
    }
    QString text = QString("Line %1: %2")
                       .arg(last.line)
                       .arg(QString::fromStdString(last.message));
    if (report.errors.size() > 1) {
      text += QString("  (%1 failed lines marked)").arg(report.errors.size());
    }
    statusBar()->showMessage(text);
  } else if (report.end == JobEnd::kBreak) {
    // A break_line of 0 means the line is not known, so the message leaves it out.
    statusBar()->showMessage(
        report.break_line > 0 ? QString("Stopped by the Break key on line %1.")
                                    .arg(report.break_line)
                              : QString("Stopped by the Break key."));
  } else {
    statusBar()->showMessage("Finished.");
  }
}

// Qt counts blocks and positions from 0, so the start of the text shows as "Ln 1, Col 1". The
// column counts characters, a tab being one.
void EditorWindow::UpdatePosition() {
  QTextCursor cursor = editor_->textCursor();
  position_label_->setText(QString("Ln %1, Col %2")
                               .arg(cursor.blockNumber() + 1)
                               .arg(cursor.positionInBlock() + 1));
}

void EditorWindow::SetModified(bool modified) {
  modified_ = modified;
  // So that the next edit is reported again.
  if (!modified) editor_->document()->setModified(false);
  // The label is made late in construction, after the editor whose signal can lead here.
  if (modified_label_ != nullptr) {
    modified_label_->setText(modified ? "Modified" : "");
  }
}

void EditorWindow::SetDesktopDescription(const QString& text) {
  desktop_label_->setText("Runs on the " + text);
}

// Null until OpenManual has had to show the page itself.
ManualWindow* EditorWindow::Manual() const {
  return manual_;
}

QString EditorWindow::StatusMessage() const {
  return statusBar()->currentMessage();
}
QString EditorWindow::StatusPosition() const {
  return position_label_->text();
}
QString EditorWindow::StatusModified() const {
  return modified_label_->text();
}
QString EditorWindow::StatusDesktop() const {
  return desktop_label_->text();
}

// Replaces the whole list with the one for `path`, and the menu is rebuilt to match.
void EditorWindow::SetRecentFilesStore(const QString& path) {
  recent_ = RecentFiles(path);
  RebuildRecentMenu();
}

// Clearing a menu deletes the actions it owns, so their entries leave actions_ first and Action
// cannot return a dead pointer. The loop covers kMaximum ids because the former list may have been
// longer than the new one.
void EditorWindow::RebuildRecentMenu() {
  for (int i = 0; i < RecentFiles::kMaximum; ++i) {
    actions_.erase(menu_id::kRecentFirst + i);
  }
  actions_.erase(menu_id::kClearRecent);
  recent_menu_->clear();
  QStringList paths = recent_.Paths();
  for (int i = 0; i < paths.size(); ++i) {
    // The number doubles as the access key: the first entry might read "&1 ~/a.txt". The status
    // tip carries the full path.
    QAction* action =
        AddAction(recent_menu_, menu_id::kRecentFirst + i,
                  QString("&%1 %2").arg(i + 1).arg(ShortPath(paths[i])));
    action->setStatusTip(paths[i]);
  }
  if (paths.isEmpty()) {
    // Added without an id, as it is only a notice and leads to no command.
    recent_menu_->addAction("(none)")->setEnabled(false);
  }
  recent_menu_->addSeparator();
  AddAction(recent_menu_, menu_id::kClearRecent, "&Clear List")
      ->setEnabled(!paths.isEmpty());
}

// Tries the browser first and the editor's own window second. A missing manual is reported with
// the place where it belongs, before either is tried.
void EditorWindow::OpenManual(const QString& fragment) {
  QString path = ManualPath();
  if (path.isEmpty()) {
    ShowMessage(
        "Unable to open the manual: it is not installed. It belongs "
        "at " +
            InstalledManualPath().toStdString() + ".",
        "Brisquel", mb::kIconExclamation);
    return;
  }
  QUrl url = QUrl::fromLocalFile(path);
  // The fragment picks a section of the page; the Index command passes an empty one and gets the
  // page from its start.
  if (!fragment.isEmpty()) url.setFragment(fragment);
  if (open_url_(url)) return;
  // No browser: the editor shows the page itself.
  if (manual_ == nullptr) manual_ = new ManualWindow(this);
  manual_->Show(url);
}

void EditorWindow::ShowAbout() {
  AboutBox box(this);
  // Does not return until the box is closed; the focus then goes back to the text.
  box.exec();
  editor_->setFocus();
}

// Ignoring the event keeps the window open. That happens when the user cancels the question, or
// leaves the Save As dialog without a file.
void EditorWindow::closeEvent(QCloseEvent* event) {
  if (SaveChangesPrompt()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The window's messages go through the dialog service it was built with and not through Qt
// directly, so whoever supplies the service decides how they appear.
void EditorWindow::ShowMessage(const std::string& text,
                               const std::string& caption, uint16_t style) {
  dialogs_.MessageBox(text, caption, style);
}

}  // namespace brisquel
