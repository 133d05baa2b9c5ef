/*
 * Answers keyboard questions for a fixed US layout, independent of the system's own: character to
 * key, scan code to virtual key and back, key to name and back, and key press to typed text. The
 * functions search one constant table, kKeys, from the top, so where several rows fit, the order
 * of the rows decides. Nothing here changes state; the caller passes in the modifier and lock
 * keys.
 */
#include "host/us_keyboard_layout.h"

#include <array>

#include "base/text.h"

namespace brisquel {

namespace {

// One row describes up to two keys that share a scan code: the base key and the one reported with
// the extended flag. Zero in a character or code field means that there is none, so searches must
// not look for zero. Row 0x35, for example, is "/" with code 0xBF and, extended, "Num /" with
// 0x6F.
struct UsKey {
  uint8_t scan_code;
  uint8_t virtual_key;
  char plain;    // what it types, 0 for nothing
  char shifted;  // with Shift (or Caps Lock, for the letters)
  std::string_view name;
  // With the extended flag: another key of the enhanced keyboard that shares
  // the scan code, or none (empty name).
  std::string_view extended_name = {};
  uint8_t extended_key = 0;  // its virtual-key code when it differs
  uint8_t pad_key = 0;       // numeric pad: the digit's code under Num Lock
};

// In scan-code order, so the first key of a code is the left-hand one.
constexpr auto kKeys = std::to_array<UsKey>({
    {0x01, 0x1B, '\x1B', '\x1B', "Esc"},
    {0x02, 0x31, '1', '!', "1"},
    {0x03, 0x32, '2', '@', "2"},
    {0x04, 0x33, '3', '#', "3"},
    {0x05, 0x34, '4', '$', "4"},
    {0x06, 0x35, '5', '%', "5"},
    {0x07, 0x36, '6', '^', "6"},
    {0x08, 0x37, '7', '&', "7"},
    {0x09, 0x38, '8', '*', "8"},
    {0x0A, 0x39, '9', '(', "9"},
    {0x0B, 0x30, '0', ')', "0"},
    {0x0C, 0xBD, '-', '_', "-"},
    {0x0D, 0xBB, '=', '+', "="},
    {0x0E, 0x08, '\b', '\b', "Backspace"},
    {0x0F, 0x09, '\t', '\t', "Tab"},
    {0x10, 0x51, 'q', 'Q', "Q"},
    {0x11, 0x57, 'w', 'W', "W"},
    {0x12, 0x45, 'e', 'E', "E"},
    {0x13, 0x52, 'r', 'R', "R"},
    {0x14, 0x54, 't', 'T', "T"},
    {0x15, 0x59, 'y', 'Y', "Y"},
    {0x16, 0x55, 'u', 'U', "U"},
    {0x17, 0x49, 'i', 'I', "I"},
    {0x18, 0x4F, 'o', 'O', "O"},
    {0x19, 0x50, 'p', 'P', "P"},
    {0x1A, 0xDB, '[', '{', "["},
    {0x1B, 0xDD, ']', '}', "]"},
    {0x1C, 0x0D, '\r', '\r', "Enter", "Num Enter"},
    {0x1D, 0x11, 0, 0, "Ctrl", "Right Ctrl"},
    {0x1E, 0x41, 'a', 'A', "A"},
    {0x1F, 0x53, 's', 'S', "S"},
    {0x20, 0x44, 'd', 'D', "D"},
    {0x21, 0x46, 'f', 'F', "F"},
    {0x22, 0x47, 'g', 'G', "G"},
    {0x23, 0x48, 'h', 'H', "H"},
    {0x24, 0x4A, 'j', 'J', "J"},
    {0x25, 0x4B, 'k', 'K', "K"},
    {0x26, 0x4C, 'l', 'L', "L"},
    {0x27, 0xBA, ';', ':', ";"},
    {0x28, 0xDE, '\'', '"', "'"},
    {0x29, 0xC0, '`', '~', "`"},
    {0x2A, 0x10, 0, 0, "Shift"},
    {0x2B, 0xDC, '\\', '|', "\\"},
    {0x2C, 0x5A, 'z', 'Z', "Z"},
    {0x2D, 0x58, 'x', 'X', "X"},
    {0x2E, 0x43, 'c', 'C', "C"},
    {0x2F, 0x56, 'v', 'V', "V"},
    {0x30, 0x42, 'b', 'B', "B"},
    {0x31, 0x4E, 'n', 'N', "N"},
    {0x32, 0x4D, 'm', 'M', "M"},
    {0x33, 0xBC, ',', '<', ","},
    {0x34, 0xBE, '.', '>', "."},
    {0x35, 0xBF, '/', '?', "/", "Num /", 0x6F},
    {0x36, 0x10, 0, 0, "Right Shift"},
    {0x37, 0x6A, '*', '*', "Num *", "Prnt Scrn", 0x2C},
    {0x38, 0x12, 0, 0, "Alt", "Right Alt"},
    {0x39, 0x20, ' ', ' ', "Space"},
    {0x3A, 0x14, 0, 0, "Caps Lock"},
    {0x3B, 0x70, 0, 0, "F1"},
    {0x3C, 0x71, 0, 0, "F2"},
    {0x3D, 0x72, 0, 0, "F3"},
    {0x3E, 0x73, 0, 0, "F4"},
    {0x3F, 0x74, 0, 0, "F5"},
    {0x40, 0x75, 0, 0, "F6"},
    {0x41, 0x76, 0, 0, "F7"},
    {0x42, 0x77, 0, 0, "F8"},
    {0x43, 0x78, 0, 0, "F9"},
    {0x44, 0x79, 0, 0, "F10"},
    {0x45, 0x90, 0, 0, "Num Lock"},
    {0x46, 0x91, 0, 0, "Scroll Lock"},
    {0x47, 0x24, 0, 0, "Num 7", "Home", 0, 0x67},
    {0x48, 0x26, 0, 0, "Num 8", "Up", 0, 0x68},
    {0x49, 0x21, 0, 0, "Num 9", "Page Up", 0, 0x69},
    {0x4A, 0x6D, '-', '-', "Num -"},
    {0x4B, 0x25, 0, 0, "Num 4", "Left", 0, 0x64},
    {0x4C, 0x0C, 0, 0, "Num 5", {}, 0, 0x65},
    {0x4D, 0x27, 0, 0, "Num 6", "Right", 0, 0x66},
    {0x4E, 0x6B, '+', '+', "Num +"},
    {0x4F, 0x23, 0, 0, "Num 1", "End", 0, 0x61},
    {0x50, 0x28, 0, 0, "Num 2", "Down", 0, 0x62},
    {0x51, 0x22, 0, 0, "Num 3", "Page Down", 0, 0x63},
    {0x52, 0x2D, 0, 0, "Num 0", "Insert", 0, 0x60},
    {0x53, 0x2E, 0, 0, "Num Del", "Delete", 0, 0x6E},
    {0x54, 0x2C, 0, 0, "Sys Req"},
    {0x57, 0x7A, 0, 0, "F11"},
    {0x58, 0x7B, 0, 0, "F12"},
    {0x64, 0x7C, 0, 0, "F13"},
    {0x65, 0x7D, 0, 0, "F14"},
    {0x66, 0x7E, 0, 0, "F15"},
    {0x67, 0x7F, 0, 0, "F16"},
    {0x68, 0x80, 0, 0, "F17"},
    {0x69, 0x81, 0, 0, "F18"},
    {0x6A, 0x82, 0, 0, "F19"},
    {0x6B, 0x83, 0, 0, "F20"},
    {0x6C, 0x84, 0, 0, "F21"},
    {0x6D, 0x85, 0, 0, "F22"},
    {0x6E, 0x86, 0, 0, "F23"},
    {0x76, 0x87, 0, 0, "F24"},
    // Pause has no scan code of its own on a PC keyboard (it sends a
    // sequence); this is its Linux key code.
    {0x77, 0x13, 0, 0, "Pause"},
});

// What the numeric pad's keys type under Num Lock, by their digit codes
// 0x60 ... 0x6F (0 for codes that are no pad key).
constexpr std::string_view kPadCharacters("0123456789*+\0-./", 16);

const UsKey* KeyAtScanCode(uint8_t scan_code) {
  for (const UsKey& key : kKeys) {
    if (key.scan_code == scan_code) return &key;
  }
  return nullptr;
}

// The digit keys are known by their pad_key. The pad's *, - and + have one meaning whatever Num
// Lock says and so no pad_key; they are listed by scan code.
bool IsPadKey(const UsKey& key) {
  return key.pad_key != 0 || key.scan_code == 0x37 || key.scan_code == 0x4A ||
         key.scan_code == 0x4E;
}

// Codes of letter keys equal the capital letters in ASCII. A small letter's value is a different
// key: 0x61 is 'a' in ASCII but the pad's 1 here.
bool IsLetter(uint8_t virtual_key) {
  return virtual_key >= 'A' && virtual_key <= 'Z';
}

// Puts the virtual key in the low byte and the modifier flags in the high byte; the shift binds
// tighter than the "or".
int16_t KeyScanAnswer(uint8_t virtual_key, int modifiers) {
  return static_cast<int16_t>(virtual_key | modifiers << 8);
}

// Control characters that a key with Ctrl types (Ctrl+A is 0x01).
int16_t ControlKeyScan(char32_t character) {
  switch (character) {
    case '\n': return vk::kReturn;  // a line end is typed with Enter
    case '\x1B': return vk::kEscape;
    default:
      // Maps back to the letter: 0x03 gives 'A' + 3 - 1, which is 'C' with Ctrl. Backspace, Tab
      // and Enter (0x08, 0x09, 0x0D) do not get here, because UsVkKeyScan finds them in the table
      // first.
      if (character >= 0x01 && character <= 0x1A) {
        return KeyScanAnswer(static_cast<uint8_t>('A' + character - 1),
                             kNeedsCtrl);
      }
      return kNoKey;
  }
}

}  // namespace

int16_t UsVkKeyScan(char32_t character) {
  // Zero has to be refused, since it marks keys that type nothing and would match the Ctrl row.
  // The upper bound keeps the casts to char below lossless.
  if (character == 0 || character > 0x7E) return kNoKey;
  for (const UsKey& key : kKeys) {
    if (IsPadKey(key)) continue;  // the main keys type these characters
    // The unshifted character is tried first, so a key that types the same either way, such as
    // Space, is answered without Shift. 'a' gives 0x41 alone, 'A' gives 0x41 with Shift.
    if (key.plain == static_cast<char>(character)) {
      return KeyScanAnswer(key.virtual_key, 0);
    }
    if (key.shifted == static_cast<char>(character)) {
      return KeyScanAnswer(key.virtual_key, kNeedsShift);
    }
  }
  return ControlKeyScan(character);
}

// Looks for a key's main code first and turns to pad and extended codes only when no row has it.
// So 0x10 gives the left Shift, 0x2A, and 0x2C gives 0x54 rather than the extended key at 0x37,
// while 0x60 is found in the second pass as 0x52. An unknown key gives 0.
uint8_t UsScanCodeOf(uint8_t virtual_key) {
  // Without this, the second pass would take the empty pad_key of the first row for a match and
  // answer with Esc.
  if (virtual_key == 0) return 0;
  for (const UsKey& key : kKeys) {
    if (key.virtual_key == virtual_key) return key.scan_code;
  }
  for (const UsKey& key : kKeys) {
    if (key.pad_key == virtual_key || key.extended_key == virtual_key) {
      return key.scan_code;
    }
  }
  return 0;
}

// Gives the meaning without Num Lock and without the extended flag: 0x47 is 0x24, not 0x67. An
// unknown scan code gives 0.
uint8_t UsVirtualKeyOf(uint8_t scan_code) {
  const UsKey* key = KeyAtScanCode(scan_code);
  return key ? key->virtual_key : 0;
}

std::string UsKeyName(uint32_t key_info) {
  const UsKey* key = KeyAtScanCode(key_info::ScanCode(key_info));
  if (key == nullptr) return {};
  bool extended = (key_info & key_info::kExtended) != 0;
  // The flag matters only where the row names a second key: 0x1C turns from "Enter" into "Num
  // Enter", but an extended 0x39 is still "Space". An unknown scan code gives an empty name.
  if (extended && !key->extended_name.empty()) {
    return std::string(key->extended_name);
  }
  return std::string(key->name);
}

std::string UsToAscii(uint8_t virtual_key, const KeyStateArray& state) {
  // Pad codes already imply Num Lock, so the modifiers are not looked at. 0x6A is index 10, '*';
  // 0x6C is index 12, a zero, and types nothing.
  if (virtual_key >= 0x60 && virtual_key <= 0x6F) {
    char typed = kPadCharacters[virtual_key - 0x60];
    return typed ? std::string(1, typed) : std::string();
  }
  const bool shift = state[vk::kShift] & kKeyDown;
  const bool ctrl = state[vk::kControl] & kKeyDown;
  if (ctrl) {
    // With Ctrl down only letters type something, and Shift makes no difference: 'C' (0x43) gives
    // 0x03.
    if (!IsLetter(virtual_key)) return {};
    return std::string(1, static_cast<char>(virtual_key - 'A' + 1));
  }
  for (const UsKey& key : kKeys) {
    if (key.virtual_key != virtual_key || key.plain == 0) continue;
    bool caps = IsLetter(virtual_key) && (state[vk::kCapital] & kKeyToggled);
    // Shift and Caps Lock cancel each other out for letters: both on type 'a', either alone 'A'.
    // For other keys caps is false, so Caps Lock leaves '1' a '1'.
    return std::string(1, shift != caps ? key.shifted : key.plain);
  }
  return {};
}

// Finds a key by its name in any letter case and fills in scan code, extended flag and virtual
// key. When no name fits, it returns false and leaves *found untouched.
bool FindUsKeyByName(std::string_view name, bool num_lock, NamedKey* found) {
  for (const UsKey& key : kKeys) {
    if (EqualsIgnoreCase(name, key.name)) {
      // Num Lock changes only keys with a pad_key: "Num 7" means 0x67 with it and 0x24 without.
      uint8_t meaning =
          num_lock && key.pad_key != 0 ? key.pad_key : key.virtual_key;
      *found = {key.scan_code, false, meaning};
      return true;
    }
    if (!key.extended_name.empty() &&
        EqualsIgnoreCase(name, key.extended_name)) {
      // Num Lock plays no part for extended keys. "Home" shares 0x24 with its base key, while "Num
      // /" brings its own 0x6F.
      uint8_t meaning = key.extended_key ? key.extended_key : key.virtual_key;
      *found = {key.scan_code, true, meaning};
      return true;
    }
  }
  return false;
}

}  // namespace brisquel
