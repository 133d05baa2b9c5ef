// Calls the handler that serves a statement's command number, bracketed by
// the two Break-key tests.
#ifndef BRISQUEL_INTERP_DISPATCH_H_
#define BRISQUEL_INTERP_DISPATCH_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode DispatchCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_DISPATCH_H_
