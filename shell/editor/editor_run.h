// How the editor runs a job: on a host whose dialogs are watched for the
// runner's error boxes, so that the editor can show afterwards which lines
// failed, and whose Break key also counts Ctrl+Break pressed in the
// editor's own windows. The host is made by ConsoleHost with these two as
// its front end's.
#ifndef BRISQUEL_SHELL_EDITOR_EDITOR_RUN_H_
#define BRISQUEL_SHELL_EDITOR_EDITOR_RUN_H_

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/break_key.h"
#include "host/dialogs.h"
#include "host/host.h"
#include "interp/machine.h"

namespace brisquel {

struct ReportedError {
  int line = 0;         // 1-based
  std::string message;  // the box's message without its line and question

  bool operator==(const ReportedError&) const = default;
};

struct JobReport {
  JobEnd end = JobEnd::kCompleted;
  std::vector<ReportedError> errors;  // in the order they were shown
  int break_line = 0;                 // where a break was reported, or 0
};

// What one of the runner's error boxes reports (a parse or command error,
// or the fatal error, whose message names its code): the runner marks them
// in the request. Nothing for any other box, a script's own among them.
std::optional<ReportedError> ReportedErrorOf(const MessageBoxRequest& request);

// Passes every dialog on to `shown` and, while a job is watched, keeps the
// runner's error boxes.
class JobWatchDialogs final : public DialogService {
 public:
  explicit JobWatchDialogs(DialogService& shown) : shown_(shown) {}
  // Owns the dialogs it passes on to.
  explicit JobWatchDialogs(std::unique_ptr<DialogService> shown)
      : owned_(std::move(shown)), shown_(*owned_) {}

  // `machine` tells the line a break box stands for; may be null.
  void Start(const Machine* machine);
  JobReport Finish(JobEnd end);

  using DialogService::MessageBox;
  DialogButton MessageBox(const MessageBoxRequest& request) override;
  bool InputBox(std::string_view prompt, std::string_view caption,
                std::string* text) override {
    return shown_.InputBox(prompt, caption, text);
  }
  bool ListBox(std::string_view prompt, std::string_view caption,
               const std::vector<std::string>& entries, bool multiple,
               std::vector<int>* chosen) override {
    return shown_.ListBox(prompt, caption, entries, multiple, chosen);
  }
  bool FileDialog(const FileDialogRequest& request,
                  std::string* path) override {
    return shown_.FileDialog(request, path);
  }

 private:
  std::unique_ptr<DialogService> owned_;  // null: not owned
  DialogService& shown_;
  const Machine* machine_ = nullptr;
  bool watching_ = false;
  JobReport report_;
};

// The host's Break key, plus Ctrl+Break (Ctrl+Pause) pressed in any window
// of this application: a dialog a script shows has the keyboard, and where
// the desktop's own Break key does not reach the application (the built-in
// desktop), this is how a job is broken off.
class EditorBreakKey final : public QObject, public BreakKey {
 public:
  explicit EditorBreakKey(BreakKey& base);
  ~EditorBreakKey() override;

  uint16_t State() override {
    return static_cast<uint16_t>(base_.State() + presses_);
  }
  void Press() { ++presses_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BreakKey& base_;
  uint16_t presses_ = 0;
};

// One interpreter over `host`, reading the script from `script`. REQUIRES:
// `host`'s dialogs are `dialogs` and its Break key is `break_key`; all
// outlive it.
class EditorRun {
 public:
  EditorRun(Host& host, JobWatchDialogs& dialogs, EditorBreakKey& break_key,
            ScriptSource& script);
  EditorRun(const EditorRun&) = delete;
  EditorRun& operator=(const EditorRun&) = delete;

  Machine& machine() { return machine_; }
  Host& host() { return host_; }
  EditorBreakKey& break_key() { return break_key_; }

  // Runs one job from the script's first line.
  JobReport Run();

 private:
  JobWatchDialogs& dialogs_;
  EditorBreakKey& break_key_;
  Host& host_;
  Machine machine_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_EDITOR_RUN_H_
