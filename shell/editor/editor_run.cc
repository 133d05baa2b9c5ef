/*
 * Runs a job for the editor and records which lines failed or were broken off. EditorRun::Run puts
 * RunScript between Start and Finish, and in that time JobWatchDialogs notes the runner's boxes
 * before passing them on to be shown. EditorBreakKey adds presses seen in the application's own
 * windows to the base key's state.
 */
#include "shell/editor/editor_run.h"

#include <QApplication>
#include <QKeyEvent>

#include "commands/command_table.h"
#include "interp/runner.h"

namespace brisquel {
namespace {

constexpr std::string_view kProgram = "Brisquel";
constexpr std::string_view kUserBreakText = "USER_BREAK";

}  // namespace

std::optional<ReportedError> ReportedErrorOf(const MessageBoxRequest& request) {
  if (!request.runner_error) return std::nullopt;
  const RunnerError& error = *request.runner_error;
  std::string message(error.message);
  // The code is added only when the box does not ask to continue: "Out of memory" with code 7
  // becomes "Out of memory (error 7)".
  if (!error.asks_to_continue) {
    message += " (error " + std::to_string(error.code) + ")";
  }
  return ReportedError{error.line, message};
}

void JobWatchDialogs::Start(const Machine* machine) {
  machine_ = machine;
  watching_ = true;
  report_ = JobReport();
}

JobReport JobWatchDialogs::Finish(JobEnd end) {
  watching_ = false;
  report_.end = end;
  // The report is moved out; the next Start puts a fresh one in place.
  return std::move(report_);
}

DialogButton JobWatchDialogs::MessageBox(const MessageBoxRequest& request) {
  if (watching_) {
    if (std::optional<ReportedError> error = ReportedErrorOf(request)) {
      report_.errors.push_back(*error);
    } else if (request.text == kUserBreakText && request.caption == kProgram &&
               machine_ != nullptr) {
      // The job is already ended when the box shows; the trace still has
      // the line that ran.
      report_.break_line = machine_->host.trace.line();
    }
  }
  return shown_.MessageBox(request);
}

EditorBreakKey::EditorBreakKey(BreakKey& base) : base_(base) {
  // A filter on the application object sees events for all its objects, dialogs included.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

EditorBreakKey::~EditorBreakKey() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool EditorBreakKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    // X11 sends Ctrl+Pause as Break, which Qt may name Cancel.
    if ((key->key() == Qt::Key_Pause && ctrl) || key->key() == Qt::Key_Cancel) {
      // Counted where the press enters the application, once, before any
      // widget is offered it.
      if (!key->isAutoRepeat() && watched->isWindowType()) Press();
    }
  }
  // The press is counted but not swallowed, so the focused widget still receives it.
  return QObject::eventFilter(watched, event);
}

EditorRun::EditorRun(Host& host, JobWatchDialogs& dialogs,
                     EditorBreakKey& break_key, ScriptSource& script)
    : dialogs_(dialogs),
      break_key_(break_key),
      host_(host),
      machine_(host_, script, Commands()) {}

JobReport EditorRun::Run() {
  dialogs_.Start(&machine_);
  RunScript(machine_);
  return dialogs_.Finish(machine_.runner.job_end);
}

}  // namespace brisquel
