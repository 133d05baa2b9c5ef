// The command table: the language's 121 command keywords in command-number
// order (row i is command i + 1), each with the handler that serves it and,
// for a handler that serves several, the variant that tells them apart.
// Everything about one keyword is its row in commands/command_table.cc.
#ifndef BRISQUEL_COMMANDS_COMMAND_TABLE_H_
#define BRISQUEL_COMMANDS_COMMAND_TABLE_H_

#include <span>
#include <string_view>

#include "interp/command_set.h"

namespace brisquel {

// Row i holds command number i + 1.
std::span<const CommandEntry> CommandTable();

// The table with its first-letter index, as a Machine is given it.
const CommandSet& Commands();

// The number of the command `keyword` (upper case); 0 when there is none.
int CommandNumber(std::string_view keyword);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_COMMAND_TABLE_H_
