// MESSAGE, ALERT, ASK, QUERY and STOP: the standard message box.
#ifndef BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_
#define BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_

#include <cstdint>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The variants of the command table's rows for the message boxes; a
// statement without one shows MESSAGE's box.
enum class BoxVariant : uint8_t { kAlert = 1, kAsk, kQuery, kMessage, kStop };

// Serves ALERT, ASK, QUERY, MESSAGE and STOP's box, told apart by their
// BoxVariant. Arguments: for ASK and QUERY
// first the result variable (short, long or string, scalar or element);
// then, in any order, up to two strings (text, caption) and option words
// written as bare words. ASK and QUERY store the pressed button: its number
// 1..7 into a numeric variable, its word ("OK", "Yes" ...) into a string
// one. A box that cannot be shown stores 0 into a numeric variable and fails
// with 999 for a string one.
ResultCode MessageBoxCommand(Machine& machine, Statement& statement);

// STOP: its box, then the job ends after the line, whatever the box
// returned.
ResultCode StopCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_MESSAGE_BOX_H_
