// GETENTRY and SETENTRY: one entry of WIN.INI, or of a named profile (INI)
// file, through the host's profile service.
#ifndef BRISQUEL_COMMANDS_SYSTEM_PROFILE_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_PROFILE_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// GETENTRY section entry string-variable [file] (command 32). A missing
// entry reads as the empty text; a value is cut to 254 bytes.
ResultCode GetEntryCommand(Machine& machine, Statement& statement);

// SETENTRY section entry value [file] (command 50). 6 when the entry cannot
// be written.
ResultCode SetEntryCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_PROFILE_COMMANDS_H_
