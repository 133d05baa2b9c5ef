// The US PC keyboard that the built-in desktop models and the X11 keyboard
// also consults: which key sits at which scan code, what it means (its
// virtual-key code), what it types and what it is called.
#ifndef BRISQUEL_HOST_US_KEYBOARD_LAYOUT_H_
#define BRISQUEL_HOST_US_KEYBOARD_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "host/keyboard.h"

namespace brisquel {

// The answers of Keyboard's layout operations, for this layout.
int16_t UsVkKeyScan(char32_t character);
uint8_t UsScanCodeOf(uint8_t virtual_key);
uint8_t UsVirtualKeyOf(uint8_t scan_code);
std::string UsKeyName(uint32_t key_info);
std::string UsToAscii(uint8_t virtual_key, const KeyStateArray& state);

// A key found by the name UsKeyName gives it (any case). `virtual_key` is
// what the key means as pressed: the numeric pad's digits while Num Lock is
// on, else its cursor keys.
struct NamedKey {
  uint8_t scan_code = 0;
  bool extended = false;
  uint8_t virtual_key = 0;
};
bool FindUsKeyByName(std::string_view name, bool num_lock, NamedKey* key);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_US_KEYBOARD_LAYOUT_H_
