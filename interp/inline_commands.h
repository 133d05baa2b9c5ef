// Handlers of the command table that the interpreter itself provides: END,
// and the stand-in for the commands the language names but this program
// does not carry out.
#ifndef BRISQUEL_INTERP_INLINE_COMMANDS_H_
#define BRISQUEL_INTERP_INLINE_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode EndCommand(Machine& machine, Statement& statement);

// Commands the language names but this program does not carry out: 103.
ResultCode Refused(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_INLINE_COMMANDS_H_
