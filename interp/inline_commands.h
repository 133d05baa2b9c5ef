// Handlers of the command table that the dispatcher serves itself: the few
// inline commands, the refused ones, and the stand-in for commands whose
// handlers have not been written yet.
#ifndef BRISQUEL_INTERP_INLINE_COMMANDS_H_
#define BRISQUEL_INTERP_INLINE_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode EndCommand(Machine& machine, Statement& statement);
ResultCode PrevAppCommand(Machine& machine, Statement& statement);
ResultCode NextAppCommand(Machine& machine, Statement& statement);
ResultCode AlignCommand(Machine& machine, Statement& statement);
ResultCode ShutDownCommand(Machine& machine, Statement& statement);

// Commands the language names but this program does not carry out: 103.
ResultCode Refused(Machine& machine, Statement& statement);
// Commands whose handlers come later: 103 until then.
ResultCode NotAvailableYet(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_INLINE_COMMANDS_H_
