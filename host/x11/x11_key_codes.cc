/*
 * Translates between PC scan codes, evdev codes and virtual-key codes, and between keysyms and
 * characters. The key functions share one table of extended keys and treat the remaining codes as
 * equal to their scan codes. The character functions handle ranges by arithmetic and use a table
 * for the rest. Nothing is stored between calls, and 0 or an empty result stands for no match.
 */
#include "host/x11/x11_key_codes.h"

#include <X11/keysym.h>

#include <array>

namespace brisquel {
namespace {

struct ExtendedKey {
  uint8_t scan_code;
  uint16_t evdev;
  uint8_t virtual_key;  // the key it is chosen by, 0 for none
};

constexpr auto kExtendedKeys = std::to_array<ExtendedKey>({
    {0x1C, 96, 0},      // Num Enter (means Enter)
    {0x1D, 97, 0},      // Right Ctrl
    {0x35, 98, 0x6F},   // Num /
    {0x37, 99, 0x2C},   // Prnt Scrn
    {0x38, 100, 0},     // Right Alt
    {0x47, 102, 0x24},  // Home
    {0x48, 103, 0x26},  // Up
    {0x49, 104, 0x21},  // Page Up
    {0x4B, 105, 0x25},  // Left
    {0x4D, 106, 0x27},  // Right
    {0x4F, 107, 0x23},  // End
    {0x50, 108, 0x28},  // Down
    {0x51, 109, 0x22},  // Page Down
    {0x52, 110, 0x2D},  // Insert
    {0x53, 111, 0x2E},  // Delete
    {0x5B, 125, 0x5B},  // left Windows key
    {0x5C, 126, 0x5C},  // right Windows key
    {0x5D, 127, 0x5D},  // Menu
});

struct Punctuation {
  char32_t character;
  uint8_t virtual_key;
};

constexpr auto kPunctuation = std::to_array<Punctuation>({
    {';', 0xBA},
    {'=', 0xBB},
    {',', 0xBC},
    {'-', 0xBD},
    {'.', 0xBE},
    {'/', 0xBF},
    {'`', 0xC0},
    {'[', 0xDB},
    {'\\', 0xDC},
    {']', 0xDD},
    {'\'', 0xDE},
});

struct KeysymCharacter {
  unsigned long keysym;
  char32_t character;
};

constexpr auto kControlKeysyms = std::to_array<KeysymCharacter>({
    {XK_BackSpace, '\b'},
    {XK_Tab, '\t'},
    {XK_ISO_Left_Tab, '\t'},
    {XK_Return, '\r'},
    {XK_KP_Enter, '\r'},
    {XK_Escape, 0x1B},
    {XK_KP_Space, ' '},
    {XK_KP_Multiply, '*'},
    {XK_KP_Add, '+'},
    {XK_KP_Subtract, '-'},
    {XK_KP_Decimal, '.'},
    {XK_KP_Divide, '/'},
    {XK_KP_Separator, ','},
    {XK_EuroSign, 0x20AC},
});

}  // namespace

uint16_t EvdevCodeOf(uint8_t virtual_key, uint8_t scan_code, bool extended) {
  for (const ExtendedKey& key : kExtendedKeys) {
    // The meaning wins over the scan code: 0x25 with scan code 0x4B gives 105 even when the event
    // is not marked extended. Zero must be kept out, or it would match the first entry without a
    // meaning, Num Enter.
    if (virtual_key != 0 && key.virtual_key == virtual_key) return key.evdev;
  }
  if (extended) {
    for (const ExtendedKey& key : kExtendedKeys) {
      if (key.scan_code == scan_code) return key.evdev;
    }
    return 0;
  }
  return scan_code;
}

// The table has to be searched first, since its codes also lie below 0x80: 105 becomes scan code
// 0x4B, extended, meaning 0x25, while 30 simply stays 30. From 0x80 on, a code outside the table
// gives scan code 0, which callers take as no key.
PcKey PcKeyOfEvdev(uint16_t evdev_code) {
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.evdev == evdev_code) {
      return {key.scan_code, true, key.virtual_key};
    }
  }
  if (evdev_code < 0x80) return {static_cast<uint8_t>(evdev_code), false, 0};
  return {};
}

uint8_t PunctuationVirtualKey(char32_t character) {
  for (const Punctuation& entry : kPunctuation) {
    if (entry.character == character) return entry.virtual_key;
  }
  return 0;
}

char32_t CharacterOfKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) ||
      (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char32_t>(keysym);
  }
  // Unicode keysyms carry the code point in their low 24 bits: 0x010020AC gives 0x20AC.
  if ((keysym & 0xFF000000ul) == 0x01000000ul) {
    return static_cast<char32_t>(keysym & 0x00FFFFFFul);
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return static_cast<char32_t>('0' + (keysym - XK_KP_0));
  }
  for (const KeysymCharacter& entry : kControlKeysyms) {
    if (entry.keysym == keysym) return entry.character;
  }
  return 0;
}

unsigned long KeysymOfCharacter(char32_t character) {
  if ((character >= 0x20 && character <= 0x7E) ||
      (character >= 0xA0 && character <= 0xFF)) {
    return character;
  }
  return 0x01000000ul | character;
}

}  // namespace brisquel
