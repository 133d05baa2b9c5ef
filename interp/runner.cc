// The batch runner: reads, parses and dispatches one line after another and
// turns failures into dialogs or trap jumps.
#include "interp/runner.h"

#include <string>

#include "base/text.h"
#include "host/dialogs.h"
#include "interp/compiled_script.h"
#include "interp/dispatch.h"
#include "interp/machine.h"
#include "interp/parser.h"

namespace brisquel {

namespace {

constexpr std::string_view kCaption = "Brisquel";
constexpr std::string_view kErrorCaption = "Brisquel - Error";

// What the loop does after a line.
enum class Step { kGoOn, kStop };

void StartJob(Machine& machine) {
  machine.host.trace.SetLine(0);
  ProfileService& profiles = machine.host.profiles;
  // The Mouse command needs the entry; an empty file name is WIN.INI.
  std::string speed = profiles.GetString("", "windows", "MouseSpeed", "X");
  if (!speed.empty() && speed.front() == 'X') {
    profiles.WriteString("", "windows", "MouseSpeed", "1");
  }
  Desktop& desktop = machine.host.desktop;
  desktop.ShowWindow(desktop.MainWindow(), ShowCommand::kHide);

  machine.match_pattern.clear();
  machine.for_stack.top = -1;
  machine.item_counter = 0;
  machine.file_counter = 0;
  machine.vars.ClearVariables();

  RunnerState& runner = machine.runner;
  runner.break_events = machine.host.break_key.ChangeCounter();
  runner.breakSnapshot = machine.ReadBreakKey();
  // errorLine and errorCode stay: ERRLINE and ERRVAL report the last trapped
  // error also in later jobs.
  machine.trap.trapLine = 0;
  machine.trap.suspendedTrapLine = 0;
  runner.nextLine = 0;
  runner.lineCount = machine.script.LineCount();
  machine.compiled =
      machine.compile_lines
          ? std::make_unique<CompiledScript>(machine.script, machine.commands)
          : nullptr;
  runner.running = true;
  runner.job_end = JobEnd::kCompleted;
}

void FinishJob(Machine& machine) {
  machine.compiled.reset();
  machine.replaced_script.reset();
  machine.vars.ReleaseStrings();
  machine.host.trace.SetLine(0);
  Desktop& desktop = machine.host.desktop;
  desktop.ShowWindow(desktop.MainWindow(), ShowCommand::kShowNA);
  machine.runner.running = false;
}

void Abort(Machine& machine, JobEnd how) {
  machine.EndJob();
  machine.runner.job_end = how;
}

// Redirects to the trap line when one is set; false when there is none.
bool TrapError(Machine& machine, ResultCode code) {
  ErrorTrap& trap = machine.trap;
  if (trap.trapLine == 0) return false;
  trap.errorLine = machine.runner.nextLine;
  trap.errorCode = code;
  machine.runner.nextLine = trap.trapLine;
  return true;
}

// After an error dialog a trap put aside by HANDLE comes back.
void RestoreSuspendedTrap(ErrorTrap& trap) {
  if (trap.suspendedTrapLine == 0) return;
  trap.trapLine = trap.suspendedTrapLine;
  trap.suspendedTrapLine = 0;
}

// Shows a Yes/No error box for `message` on the current line; No ends the
// job.
void AskToContinue(Machine& machine, const std::string& text,
                   std::string_view caption, uint16_t style,
                   std::string_view message, ResultCode code) {
  DialogButton answer = machine.host.dialogs.MessageBox(MessageBoxRequest{
      text, caption, style,
      RunnerError{machine.runner.nextLine, true, message, code}});
  if (answer == DialogButton::kNo) Abort(machine, JobEnd::kAborted);
  RestoreSuspendedTrap(machine.trap);
}

void ReportParseError(Machine& machine, ResultCode code) {
  if (TrapError(machine, code)) return;
  const std::string_view message = ParseErrorMessage(code);
  std::string text(message);
  text += " on line " + std::to_string(machine.runner.nextLine) +
          ".\n\nContinue with next line?";
  AskToContinue(machine, text, kCaption, mb::kYesNo | mb::kIconExclamation,
                message, code);
}

void ReportFatalError(Machine& machine, ResultCode code) {
  constexpr std::string_view kFatal =
      "An unknown and/or unrecoverable error has occurred";
  std::string text = std::string(kFatal) + " on line " +
                     std::to_string(machine.runner.nextLine) +
                     ".  Terminating current batch job.  Please report the "
                     "problem to Kestrovia.";
  std::string caption = "Brisquel - Fatal Error #" + std::to_string(code);
  machine.host.dialogs.MessageBox(MessageBoxRequest{
      text, caption, mb::kOk | mb::kIconStop,
      RunnerError{machine.runner.nextLine, false, kFatal, code}});
  Abort(machine, JobEnd::kAborted);
}

void ReportCommandFailure(Machine& machine, ResultCode code) {
  if (TrapError(machine, code)) return;
  // A nested IF command that failed to parse is reported with its parse
  // message, so "Unknown command" and the like reach the user; any other
  // code without a command message (7, 517, 999 ...) is fatal.
  std::string_view message = machine.runner.nested_parse_failed
                                 ? ParseErrorMessage(code)
                                 : CommandErrorMessage(code);
  if (message.empty()) {
    ReportFatalError(machine, code);
    return;
  }
  std::string text(message);
  text += " on line " + std::to_string(machine.runner.nextLine) +
          ".  Continue with next line?";
  AskToContinue(machine, text, kErrorCaption, mb::kYesNo, message, code);
}

// A line that failed after ending the job (a STOP whose box could not be
// shown) is reported on its own line, and the job ends all the same: neither
// a Yes nor a trap takes it up again.
void ReportCommandError(Machine& machine, ResultCode code) {
  RunnerState& runner = machine.runner;
  const bool ended_by_line = runner.nextLine > runner.lineCount;
  if (ended_by_line) runner.nextLine = runner.current_line;
  ReportCommandFailure(machine, code);
  if (ended_by_line) machine.EndJob();
}

void ReportUserBreak(Machine& machine) {
  Abort(machine, JobEnd::kBreak);
  machine.host.dialogs.MessageBox("USER_BREAK", kCaption, mb::kOk);
}

bool IsParseSuccess(ResultCode code) {
  return code == kSuccess || code == kAssignmentDone || code == kSkippedLine;
}

// Line `index`, parsed from its compiled form or from its text.
ResultCode ParseLine(Machine& machine, int index, Statement* statement) {
  if (machine.compiled) {
    return machine.compiled->Line(index).ParseStatement(machine, 0, statement);
  }
  return ParseStatement(machine, ReadScriptLine(machine, index), 0, statement);
}

ResultCode ParseAndDispatch(Machine& machine, int index, bool* broken) {
  Statement& statement = machine.statement;
  statement.command = 0;
  statement.argCount = 0;
  ResultCode parsed = ParseLine(machine, index, &statement);
  if (machine.BreakPressed()) {
    *broken = true;
    return kUserBreak;
  }
  if (!IsParseSuccess(parsed)) ReportParseError(machine, parsed);
  if (parsed != kSuccess) return kSuccess;
  machine.runner.nested_parse_failed = false;
  return DispatchCommand(machine, statement);
}

Step RunLine(Machine& machine) {
  RunnerState& runner = machine.runner;
  const int index = runner.nextLine;
  ++runner.nextLine;
  runner.current_line = runner.nextLine;
  machine.host.trace.SetLine(runner.nextLine);

  bool broken_after_parse = false;
  ResultCode result = ParseAndDispatch(machine, index, &broken_after_parse);
  // The first argCount slots hold what this line added, successful or not
  // (a failed parse leaves the arguments it had read).
  ReleaseArguments(machine, machine.statement);
  machine.statement.argCount = 0;
  // The line that called another script has ended; its own is done with.
  if (machine.replaced_script) machine.replaced_script.reset();
  if (broken_after_parse) {
    Abort(machine, JobEnd::kBreak);
    return Step::kStop;
  }
  if (result == kUserBreak || machine.BreakPressed()) {
    ReportUserBreak(machine);
    return Step::kStop;
  }
  // A command may answer 128 like a blank line: nothing to report.
  if (result != kSuccess && result != kSkippedLine) {
    ReportCommandError(machine, result);
  }

  machine.host.desktop.Poll();
  if (machine.BreakPressed()) {
    Abort(machine, JobEnd::kBreak);
    return Step::kStop;
  }
  return Step::kGoOn;
}

}  // namespace

int RunScript(Machine& machine) {
  StartJob(machine);
  while (machine.runner.nextLine < machine.runner.lineCount) {
    if (RunLine(machine) == Step::kStop) break;
  }
  FinishJob(machine);
  return 1;
}

std::string ReadScriptLine(Machine& machine, int index) {
  return std::string(CutUtf8(machine.script.Line(index), kMaxTextBytes));
}

}  // namespace brisquel
