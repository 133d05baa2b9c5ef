// The main window: a menu bar over the script editor and a status bar. The
// window is also the script source the runner reads, so a job runs the text
// as it stands.
//
// Every message goes through the DialogService given at construction, so
// tests answer the boxes without showing any.
#ifndef BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_
#define BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "interp/script_source.h"
#include "shell/editor/editor_run.h"
#include "shell/editor/recent_files.h"
#include "shell/editor/script_file.h"

class QAction;
class QLabel;
class QMenu;
class QUrl;

namespace brisquel {

class DialogService;
class FindBar;
class ManualWindow;
class ScriptEditor;
struct Machine;

// Menu command ids.
namespace menu_id {
inline constexpr int kNew = 1501;
inline constexpr int kOpen = 1502;
inline constexpr int kRun = 1504;
inline constexpr int kSave = 1505;
inline constexpr int kSaveAs = 1506;
inline constexpr int kExit = 1509;
inline constexpr int kCut = 1522;
inline constexpr int kCopy = 1523;
inline constexpr int kPaste = 1524;
inline constexpr int kGoto = 1533;
inline constexpr int kHelpIndex = 1563;
inline constexpr int kHelpOnHelp = 1561;
inline constexpr int kAbout = 1564;
// Added after the items above, so that those keep their ids and places.
inline constexpr int kStop = 1511;
inline constexpr int kClearRecent = 1512;
inline constexpr int kUndo = 1540;
inline constexpr int kRedo = 1541;
inline constexpr int kFind = 1542;
inline constexpr int kFindNext = 1543;
inline constexpr int kFindPrevious = 1544;
inline constexpr int kReplace = 1545;
inline constexpr int kJumpToPartner = 1546;
inline constexpr int kSelectAll = 1547;
// The recent files, newest first.
inline constexpr int kRecentFirst = 1580;
}  // namespace menu_id

inline constexpr char kUntitled[] = "(untitled)";

class EditorWindow final : public QMainWindow, public ScriptSource {
 public:
  explicit EditorWindow(DialogService& dialogs, QWidget* parent = nullptr);
  ~EditorWindow() override;

  // The machine whose variables and keywords Goto line reads; the run
  // handler runs one job and reports how it went; the stop handler breaks
  // a job off. None is owned.
  void SetMachine(Machine* machine) { machine_ = machine; }
  void SetRunHandler(std::function<JobReport()> run) { run_ = std::move(run); }
  void SetStopHandler(std::function<void()> stop) { stop_ = std::move(stop); }
  // How Help opens the manual in a browser; false when it could not (tests
  // record it instead).
  void SetUrlOpener(std::function<bool(const QUrl&)> open) {
    open_url_ = std::move(open);
  }
  // Test seam for interrupted saves.
  void SetBlockWriter(BlockWriter writer) { writer_ = std::move(writer); }
  // Where the recent files are kept; empty keeps them in memory.
  void SetRecentFilesStore(const QString& path);
  // What scripts run on, for the status bar ("X11 desktop :0").
  void SetDesktopDescription(const QString& text);

  // Carries out menu command `id` (the Insert items included).
  void Command(int id);
  QAction* Action(int id) const;
  QMenu* EditMenu() const { return edit_menu_; }
  QMenu* RecentMenu() const { return recent_menu_; }
  ScriptEditor* Editor() const { return editor_; }
  FindBar* Find() const { return find_bar_; }
  ManualWindow* Manual() const;
  const RecentFiles& Recent() const { return recent_; }
  bool Modified() const { return modified_; }
  QString StatusMessage() const;
  QString StatusPosition() const;
  QString StatusModified() const;
  QString StatusDesktop() const;

  // Greys Cut, Copy and Paste as the selection and clipboard say.
  void UpdateEditMenu();
  // Proceed (true) or stop; asks only when there are unsaved changes.
  bool SaveChangesPrompt();
  // Runs one job with the window hidden; shows it again without
  // activating it, with the lines that failed marked.
  void RunJob();

  // ScriptSource.
  int LineCount() const override;
  std::string Line(int index) const override;
  void ReplaceText(std::string_view text, std::string_view name,
                   std::string_view path) override;
  std::string DocumentName() const override { return name_; }
  std::string DocumentPath() const override { return path_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateEditor();
  void CreateFileMenu();
  void CreateEditMenu();
  void CreateInsertMenu();
  void CreateHelpMenu();
  void CreateStatusBar();
  void CreateShortcuts();
  QAction* AddAction(QMenu* menu, int id, const QString& caption);
  void SetKeys(int id, QList<QKeySequence> keys);

  void InsertTemplate(int id);
  void GotoLine();
  void OpenManual(const QString& fragment);
  void ShowAbout();
  void ShowJobReport(const JobReport& report);
  void UpdatePosition();
  void RebuildRecentMenu();

  void NewDocument();
  void OpenDocument();
  bool LoadDocument(const std::string& name, const std::string& path);
  void OpenRecent(int index);
  void Save();
  void SaveAs();
  bool WriteDocument();
  void SetModified(bool modified);
  void SetTitle(std::string_view name);
  void ShowMessage(const std::string& text, const std::string& caption,
                   uint16_t style);

  DialogService& dialogs_;
  Machine* machine_ = nullptr;
  std::function<JobReport()> run_;
  std::function<void()> stop_;
  std::function<bool(const QUrl&)> open_url_;
  BlockWriter writer_;
  ScriptEditor* editor_ = nullptr;
  FindBar* find_bar_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QLabel* position_label_ = nullptr;
  QLabel* modified_label_ = nullptr;
  QLabel* desktop_label_ = nullptr;
  QPointer<ManualWindow> manual_;
  std::map<int, QAction*> actions_;
  QList<QKeySequence> assigned_keys_;
  RecentFiles recent_;
  std::string name_ = kUntitled;
  std::string path_;
  std::string line_end_ = "\r\n";
  bool modified_ = false;
  bool replacing_ = false;  // changes made by ReplaceText are no edits
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_
