// Turns one script line into nothing (blank, comment, label), a performed
// assignment, or a command Statement with evaluated arguments.
#ifndef BRISQUEL_INTERP_PARSER_H_
#define BRISQUEL_INTERP_PARSER_H_

#include <string_view>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Parses `line` from `pos` (0 for a whole line; IF passes the position of
// its nested statement, so argPos stays an offset into the whole line).
// Returns 128, 8192, 384, -1 for an unknown keyword, or an assignment's or
// argument's failure code. The caller clears `command` first if it tests it.
ResultCode ParseStatement(Machine& machine, std::string_view line, int pos,
                          Statement* statement);

// Releases the atoms of the String and BareWord arguments of `statement`.
void ReleaseArguments(Machine& machine, const Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_PARSER_H_
