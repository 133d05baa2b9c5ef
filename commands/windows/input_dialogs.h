// INPUT, ARRAYBOX, TITLEFILL and FILEFILL: texts between the user or the
// system and the script's variables. All but INPUT leave in the item counter
// (LINES) how many strings they handled.
#ifndef BRISQUEL_COMMANDS_WINDOWS_INPUT_DIALOGS_H_
#define BRISQUEL_COMMANDS_WINDOWS_INPUT_DIALOGS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Element numbers given to these commands are taken modulo 1000; a negative
// remainder has 1000 added, as array indexes have elsewhere.

// INPUT string-variable prompt [default] [caption] (command 51). OK stores
// the entry (at most 254 bytes), Cancel the empty text.
ResultCode InputCommand(Machine& machine, Statement& statement);

// ARRAYBOX [prompt] [caption] S1 S2 [D1] [D2] (command 63; strings and
// numbers in any order, at least four arguments). Lists the non-empty
// elements S1..S2 sorted (without regard to case first, then by bytes, so
// the order is fixed) and copies the chosen ones, in that order, to D1..D2
// (D2 0 or missing: 999). The item counter gets the number chosen, which may
// exceed what fitted; 0 on Cancel.
ResultCode ArrayBoxCommand(Machine& machine, Statement& statement);

// TITLEFILL first [last] (command 68): the titles of the top-level windows,
// topmost first, owned windows replaced by their top owner; the program's
// own windows and untitled ones are left out. first and last are swapped
// when given the wrong way round.
ResultCode TitleFillCommand(Machine& machine, Statement& statement);

// FILEFILL pattern first [last] (command 69): the names (without directory)
// of the plain files that match the pattern, sorted by name; an empty
// pattern means "*.*". Nothing is stored when first > last.
ResultCode FileFillCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_INPUT_DIALOGS_H_
