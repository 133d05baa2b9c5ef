// EXECUTE and RUN: starting another program without waiting for it.
#ifndef BRISQUEL_COMMANDS_WINDOWS_PROGRAM_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_PROGRAM_COMMANDS_H_

#include <string_view>

#include "host/desktop.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The show state a how-word asks for. Only its first three characters
// count, in any case: WIN shows, MAX maximises, MIN minimises, HID hides;
// any other word shows the program's window in its default size.
ShowCommand ShowStateOfHowWord(std::string_view word);

// Serves 1 EXECUTE and 37 RUN: "command line" [HOW]. The program starts
// through the host's program loader, normally shown unless a bare word
// follows the command line; the desktop is told the show state for the
// program's first window. 520 when the program cannot be started. Every
// start and failure is recorded in the trace (family "program").
ResultCode ExecuteCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_PROGRAM_COMMANDS_H_
