// COMMFILEBOX: asks the user for a file with the Open or Save As dialog and
// hands the choice to the script.
#ifndef BRISQUEL_COMMANDS_WINDOWS_COMMFILEBOX_H_
#define BRISQUEL_COMMANDS_WINDOWS_COMMFILEBOX_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// COMMFILEBOX (command 70), arguments in any order: FILENAME var (receives
// the full path), PATHNAME var (the name without directory), OPEN, SAVE,
// READONLY, a file-type list string and a title string. Cancelling empties
// the named variables and still succeeds.
ResultCode CommFileBoxCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_COMMFILEBOX_H_
