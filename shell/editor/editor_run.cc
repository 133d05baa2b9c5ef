#include "shell/editor/editor_run.h"

#include <QApplication>
#include <QKeyEvent>

#include "commands/command_table.h"
#include "interp/runner.h"

namespace brisquel {
namespace {

constexpr std::string_view kProgram = "Brisquel";
constexpr std::string_view kFatalCaption = "Brisquel - Fatal Error #";
constexpr std::string_view kOnLine = " on line ";
constexpr std::string_view kQuestion = "Continue with next line?";
constexpr std::string_view kUserBreakText = "USER_BREAK";

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

// The number after the last " on line " of `text`, and where that phrase
// begins; 0 when there is none.
int LineNumberOf(std::string_view text, size_t* phrase) {
  size_t at = text.rfind(kOnLine);
  if (at == std::string_view::npos) return 0;
  int line = 0;
  for (size_t i = at + kOnLine.size(); i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    line = line * 10 + (c - '0');
    if (line > 1000000) return 0;
  }
  *phrase = at;
  return line;
}

}  // namespace

std::optional<ReportedError> RunnerErrorOf(std::string_view text,
                                           std::string_view caption) {
  if (!StartsWith(caption, kProgram)) return std::nullopt;
  size_t phrase = 0;
  int line = LineNumberOf(text, &phrase);
  if (line <= 0) return std::nullopt;
  std::string message(text.substr(0, phrase));
  if (StartsWith(caption, kFatalCaption)) {
    message +=
        " (error " + std::string(caption.substr(kFatalCaption.size())) + ")";
  } else if (!EndsWith(text, kQuestion)) {
    return std::nullopt;
  }
  return ReportedError{line, message};
}

void JobWatchDialogs::Start(const Machine* machine) {
  machine_ = machine;
  watching_ = true;
  report_ = JobReport();
}

JobReport JobWatchDialogs::Finish(JobEnd end) {
  watching_ = false;
  report_.end = end;
  return std::move(report_);
}

DialogButton JobWatchDialogs::MessageBox(std::string_view text,
                                         std::string_view caption,
                                         uint16_t style) {
  if (watching_) {
    if (std::optional<ReportedError> error = RunnerErrorOf(text, caption)) {
      report_.errors.push_back(*error);
    } else if (text == kUserBreakText && caption == kProgram &&
               machine_ != nullptr) {
      // The job is already ended when the box shows; the trace still has
      // the line that ran.
      report_.break_line = machine_->host.trace.line();
    }
  }
  return shown_.MessageBox(text, caption, style);
}

EditorBreakKey::EditorBreakKey(BreakKey& base) : base_(base) {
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
  return dialogs_.Finish(machine_.runner.jobEnd);
}

}  // namespace brisquel
