// The error-trap commands. The runner does the redirection itself; these only
// set machine.trap and the line pointer.
#ifndef BRISQUEL_INTERP_ERROR_TRAP_H_
#define BRISQUEL_INTERP_ERROR_TRAP_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode OnErrCommand(Machine& machine, Statement& statement);
ResultCode HandleCommand(Machine& machine, Statement& statement);
ResultCode RetryCommand(Machine& machine, Statement& statement);
ResultCode ContinueCommand(Machine& machine, Statement& statement);
ResultCode ErrOffCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_ERROR_TRAP_H_
