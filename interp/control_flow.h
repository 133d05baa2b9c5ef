// Control flow: labels and GOTO, IF, FOR/NEXT/BREAK and CALL. All of them work
// by moving machine.runner.nextLine.
#ifndef BRISQUEL_INTERP_CONTROL_FLOW_H_
#define BRISQUEL_INTERP_CONTROL_FLOW_H_

#include <string_view>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode IfCommand(Machine& machine, Statement& statement);
ResultCode GotoCommand(Machine& machine, Statement& statement);
ResultCode CallCommand(Machine& machine, Statement& statement);
ResultCode BreakCommand(Machine& machine, Statement& statement);
ResultCode ForCommand(Machine& machine, Statement& statement);
ResultCode NextCommand(Machine& machine, Statement& statement);

// Index of the first line whose text, after leading spaces, is ':' followed
// by exactly `name` (case and trailing spaces count); -1 when there is none.
int FindLabel(Machine& machine, std::string_view name);

// Index of the first line from `from` on whose command is NEXT, or lineCount
// when there is none. Counts no nesting and has no side effects: lines are
// matched on their keyword alone, nothing is evaluated or assigned.
int FindMatchingNext(Machine& machine, int from);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_CONTROL_FLOW_H_
