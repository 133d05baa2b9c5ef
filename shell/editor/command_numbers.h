// Command numbers the editor tests lines against, looked up in the command
// table by keyword, so that no number is written down twice.
#ifndef BRISQUEL_SHELL_EDITOR_COMMAND_NUMBERS_H_
#define BRISQUEL_SHELL_EDITOR_COMMAND_NUMBERS_H_

#include <string_view>

#include "interp/command_table.h"

namespace brisquel {

// The number of the command `keyword` (upper case), 0 when there is none.
inline int CommandNumber(std::string_view keyword) {
  std::span<const CommandEntry> table = CommandTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].keyword == keyword) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_COMMAND_NUMBERS_H_
