// The main window: a menu bar over the script editor. The window is also the
// script source the runner reads, so a job runs the text as it stands.
//
// Every message goes through the DialogService given at construction, so
// tests answer the boxes without showing any.
#ifndef BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_
#define BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "interp/script_source.h"
#include "shell/editor/script_file.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QUrl;

namespace brisquel {

class DialogService;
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
}  // namespace menu_id

inline constexpr char kUntitled[] = "(untitled)";

class EditorWindow final : public QMainWindow, public ScriptSource {
 public:
  explicit EditorWindow(DialogService& dialogs, QWidget* parent = nullptr);
  ~EditorWindow() override;

  // The machine whose variables and keywords Goto line reads; the run
  // handler runs one job on it. Neither is owned.
  void SetMachine(Machine* machine) { machine_ = machine; }
  void SetRunHandler(std::function<void()> run) { run_ = std::move(run); }
  // How Help opens the manual (tests record it instead).
  void SetUrlOpener(std::function<bool(const QUrl&)> open) {
    open_url_ = std::move(open);
  }
  // Test seam for interrupted saves.
  void SetBlockWriter(BlockWriter writer) { writer_ = std::move(writer); }

  // Carries out menu command `id` (the Insert items included).
  void Command(int id);
  QAction* Action(int id) const;
  QMenu* EditMenu() const { return edit_menu_; }
  QPlainTextEdit* Editor() const { return editor_; }
  bool Modified() const { return modified_; }

  // Greys Cut, Copy and Paste as the selection and clipboard say.
  void UpdateEditMenu();
  // Proceed (true) or stop; asks only when there are unsaved changes.
  bool SaveChangesPrompt();
  // Runs one job with the window hidden; shows it again without
  // activating it.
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
  QAction* AddAction(QMenu* menu, int id, const QString& caption);

  void InsertTemplate(int id);
  void GotoLine();
  void OpenManual(const QString& fragment);
  void ShowAbout();

  void NewDocument();
  void OpenDocument();
  void Save();
  void SaveAs();
  bool WriteDocument();
  void SetTitle(std::string_view name);
  void ShowMessage(const std::string& text, const std::string& caption,
                   uint16_t style);

  DialogService& dialogs_;
  Machine* machine_ = nullptr;
  std::function<void()> run_;
  std::function<bool(const QUrl&)> open_url_;
  BlockWriter writer_;
  QPlainTextEdit* editor_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  std::map<int, QAction*> actions_;
  std::string name_ = kUntitled;
  std::string path_;
  std::string line_end_ = "\r\n";
  bool modified_ = false;
  bool replacing_ = false;  // changes made by ReplaceText are no edits
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_EDITOR_WINDOW_H_
