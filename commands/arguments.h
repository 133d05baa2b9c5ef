// Small readers of a parsed statement's arguments that many handlers share.
#ifndef BRISQUEL_COMMANDS_ARGUMENTS_H_
#define BRISQUEL_COMMANDS_ARGUMENTS_H_

#include <cstdint>
#include <string_view>

#include "interp/machine.h"
#include "interp/statement.h"

namespace brisquel {

// A string variable or an element of a string array: a place a command can
// store a text into.
inline bool IsStringVariable(uint16_t type) {
  return type == var_type::kString || type == var_type::kStringElement;
}

// Argument `i` is a text: a string or a bare word.
inline bool IsText(const Statement& statement, int i) {
  return statement.Is(i, ArgumentKind::kString) ||
         statement.Is(i, ArgumentKind::kBareWord);
}

// The text of argument `i`, which the caller has checked is a text. Valid
// until the job ends.
inline std::string_view Text(const Machine& machine, const Statement& statement,
                             int i) {
  return machine.atoms.Name(statement.Atom(i));
}

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_ARGUMENTS_H_
