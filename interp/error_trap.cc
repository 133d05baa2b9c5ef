// ONERR, HANDLE, RETRY, CONTINUE and ERROFF.
#include "interp/error_trap.h"

#include "interp/control_flow.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The failing line's index. Before any trapped error errorLine is 0, and the
// script starts over rather than reading before its first line.
int FailingLineIndex(const ErrorTrap& trap) {
  return trap.errorLine > 0 ? trap.errorLine - 1 : 0;
}

}  // namespace

// OnErr [line index | label]. A failing argument leaves no trap.
ResultCode OnErrCommand(Machine& machine, Statement& statement) {
  ErrorTrap& trap = machine.trap;
  trap.trapLine = 0;
  if (statement.argCount < 1) return kMissingParameter;
  if (statement.Is(0, ArgumentKind::kShortNumber)) {
    int line = statement.argValue[0];
    if (line < 1 || line >= machine.runner.lineCount) {
      return kInvalidParameter;
    }
    trap.trapLine = line;
    return kSuccess;
  }
  if (!statement.Is(0, ArgumentKind::kBareWord)) return kInvalidParameter;
  int line = FindLabel(machine, machine.atoms.Name(statement.Atom(0)));
  if (line < 0) return kNoSuchLabel;
  // A label on the first line gives index 0, which means no trap.
  trap.trapLine = line;
  return kSuccess;
}

// Runs the failing line again without the trap; the runner brings the trap
// back after the next error dialog.
ResultCode HandleCommand(Machine& machine, Statement&) {
  ErrorTrap& trap = machine.trap;
  trap.suspendedTrapLine = trap.trapLine;
  trap.trapLine = 0;
  machine.runner.nextLine = FailingLineIndex(trap);
  return kSuccess;
}

ResultCode RetryCommand(Machine& machine, Statement&) {
  machine.runner.nextLine = FailingLineIndex(machine.trap);
  return kSuccess;
}

ResultCode ContinueCommand(Machine& machine, Statement&) {
  machine.runner.nextLine = machine.trap.errorLine;
  return kSuccess;
}

// A suspended trap stays suspended.
ResultCode ErrOffCommand(Machine& machine, Statement&) {
  machine.trap.trapLine = 0;
  return kSuccess;
}

}  // namespace brisquel
