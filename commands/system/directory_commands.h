// MKDIR/MD, CHDIR/CD/SETDIRECTORY and RMDIR/RD/REMOVE.
#ifndef BRISQUEL_COMMANDS_SYSTEM_DIRECTORY_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_DIRECTORY_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

ResultCode MakeDirectoryCommand(Machine& machine, Statement& statement);

// Makes the directory current on its drive. With a drive letter the drive
// also becomes current, and only whether that worked counts.
ResultCode ChangeDirectoryCommand(Machine& machine, Statement& statement);

// Removes an empty directory that is no drive's current directory or root.
ResultCode RemoveDirectoryCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_DIRECTORY_COMMANDS_H_
