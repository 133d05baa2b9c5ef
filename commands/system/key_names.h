// KeyNameTable: the names a key text may give in braces ({F10}, {DEL}) and
// the virtual-key codes they stand for.
#ifndef BRISQUEL_COMMANDS_SYSTEM_KEY_NAMES_H_
#define BRISQUEL_COMMANDS_SYSTEM_KEY_NAMES_H_

#include <cstdint>
#include <string_view>

namespace brisquel {

inline constexpr int kKeyNameCount = 77;

// The virtual-key code of the name at the start of `text` (leading spaces
// already skipped). Names are matched as prefixes in table order, a letter
// in either case; the first entry whose whole name matches is taken, so
// "DELETE" finds DEL and "F10" finds F10 before F1. No match gives Shift.
uint8_t LookUpKeyName(std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_KEY_NAMES_H_
