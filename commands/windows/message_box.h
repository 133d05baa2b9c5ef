// MESSAGE, ALERT, ASK, QUERY and STOP: the standard message box.
#ifndef BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_
#define BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Serves commands 11 (ALERT), 12 (ASK), 13 (QUERY), 14 (MESSAGE) and
// 19 (STOP), told apart by statement.command. Arguments: for ASK and QUERY
// first the result variable (short, long or string, scalar or element);
// then, in any order, up to two strings (text, caption) and option words
// written as bare words. ASK and QUERY store the pressed button: its number
// 1..7 into a numeric variable, its word ("OK", "Yes" ...) into a string
// one. A box that cannot be shown stores 0 into a numeric variable and fails
// with 999 for a string one. STOP's ending of the job is the dispatcher's.
ResultCode MessageBoxCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_
