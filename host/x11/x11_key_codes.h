// Where the PC keys sit among the X key codes, and what keysyms mean as
// characters: the tables the X11 keyboard works from.
#ifndef BRISQUEL_HOST_X11_X11_KEY_CODES_H_
#define BRISQUEL_HOST_X11_X11_KEY_CODES_H_

#include <cstdint>

namespace brisquel {

// X key codes are evdev codes + 8.
inline constexpr int kX11KeycodeOffset = 8;

// The evdev code of a key event's key. Keys that mean a cursor or editing
// key (by their virtual-key code) go to the dedicated keys, whatever the
// scan code they share with the numeric pad; other extended keys to their
// own codes; the rest sit at their scan code. 0 when there is none.
uint16_t EvdevCodeOf(uint8_t virtual_key, uint8_t scan_code, bool extended);

// The scan code and extended flag of an evdev code, for keys read back.
// `virtual_key` is the key's fixed meaning, 0 where the layout decides.
struct PcKey {
  uint8_t scan_code = 0;
  bool extended = false;
  uint8_t virtual_key = 0;
};
PcKey PcKeyOfEvdev(uint16_t evdev_code);

// The punctuation key's virtual-key code for the character it types on a
// layout where the US letter of its position is no letter (0 for none).
uint8_t PunctuationVirtualKey(char32_t character);

// The character of a keysym (Latin-1, Unicode keysyms, the editing keys
// that type control characters); 0 when it types none.
char32_t CharacterOfKeysym(unsigned long keysym);
// The keysym that types `character` when bound to a key.
unsigned long KeysymOfCharacter(char32_t character);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEY_CODES_H_
