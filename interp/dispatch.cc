// The dispatcher and the commands it carries out itself.
#include "interp/dispatch.h"

#include "interp/command_set.h"
#include "interp/inline_commands.h"
#include "interp/machine.h"

namespace brisquel {

ResultCode DispatchCommand(Machine& machine, Statement& statement) {
  if (machine.BreakPressed()) return kUserBreak;
  const uint16_t command = statement.command;
  ResultCode result = kCannotUse;
  // Numbers count from 1, so 0 and numbers past the table keep kCannotUse.
  if (command >= 1 && command <= machine.commands.size()) {
    result = machine.commands.Command(command).handler(machine, statement);
  }
  // A Break seen after the handler replaces its result, even a success.
  if (machine.BreakPressed()) return kUserBreak;
  return result;
}

ResultCode EndCommand(Machine& machine, Statement&) {
  machine.EndJob();
  return kSuccess;
}

// Gives the same result as a number outside the table.
ResultCode Refused(Machine&, Statement&) {
  return kCannotUse;
}

}  // namespace brisquel
