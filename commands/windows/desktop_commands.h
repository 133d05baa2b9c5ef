// The commands on the desktop as a whole: switching to another program
// (PREVAPP, NEXTAPP), arranging the minimised windows (ALIGN) and ending the
// session (SHUTDOWN).
#ifndef BRISQUEL_COMMANDS_WINDOWS_DESKTOP_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_DESKTOP_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Activate the bottom-most (PREVAPP) or the first below the program's main
// window (NEXTAPP) of the top-level windows that have a title and are not
// the main window; hidden, owned and minimised windows count. Nothing
// changes when there is none.
ResultCode PrevAppCommand(Machine& machine, Statement& statement);
ResultCode NextAppCommand(Machine& machine, Statement& statement);
ResultCode AlignCommand(Machine& machine, Statement& statement);
// Asks the session to end with argument 1 (a short number, else 0) as its
// code; the job ends when it does, and goes on when it stays up.
ResultCode ShutDownCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_DESKTOP_COMMANDS_H_
