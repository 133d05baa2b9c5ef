// What the X server's keymap types, read once through XKB (and again after a
// change that is not our own) into tables the keyboard looks characters and
// keys up in, so that typing asks the server nothing per key.
//
// Single-threaded; the display must outlive the layout.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_LAYOUT_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_LAYOUT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct _XDisplay;
struct _XkbDesc;

namespace brisquel {

// The three lock keys, as the key state array names them.
enum class LockKey { kNone, kCaps, kNum, kScroll };

class X11KeyboardLayout {
 public:
  static constexpr int kFirstKeycode = 8;
  static constexpr int kLastKeycode = 255;

  // A key code and the modifiers with which it types a character.
  struct KeyChoice {
    unsigned char keycode = 0;
    unsigned int mods = 0;
  };

  // Null when the server has no XKB map to give.
  static std::unique_ptr<X11KeyboardLayout> Read(_XDisplay* display);
  ~X11KeyboardLayout();
  X11KeyboardLayout(const X11KeyboardLayout&) = delete;
  X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

  // The client map itself, for changes sent back to the server. After
  // changing it, call Rebuild().
  _XkbDesc* desc() { return desc_; }
  // The keyboard group the tables are built for.
  unsigned int group() const { return group_; }
  // Key codes left out of the tables (those lent to characters), then the
  // tables for `group` built anew.
  void Rebuild(unsigned int group, const std::vector<unsigned char>& lent);

  // The keysym `keycode` gives with `mods` in the current group, and the
  // character it types (0 for none).
  unsigned long KeysymAt(unsigned char keycode, unsigned int mods) const;
  char32_t CharacterAt(unsigned char keycode, unsigned int mods) const;
  // The key that types `character` plainly, with Shift, with the third
  // level (AltGr) or with both, the main keys of a PC keyboard first.
  std::optional<KeyChoice> Find(char32_t character) const;
  // The virtual-key code of a scan code (below 0x80) on this layout.
  uint8_t VirtualKeyOfScan(uint8_t scan_code) const {
    return scan_code < 0x80 ? virtual_key_of_scan_[scan_code] : 0;
  }

  // The first key code whose symbols include `keysym`, 0 for none.
  unsigned char KeycodeOf(unsigned long keysym) const;
  // The modifier bits the key of `keysym` sets, 0 for none.
  unsigned int ModifiersOf(unsigned long keysym) const;
  LockKey LockOf(unsigned char keycode) const { return lock_of_[keycode]; }
  // Whether pressing or releasing the key may lock a modifier or change
  // the group, which the keyboard cannot follow without asking.
  bool ChangesState(unsigned char keycode) const {
    return changes_state_[keycode];
  }
  // Keys with no symbol in any group or level.
  std::vector<unsigned char> KeycodesWithoutSymbols() const;

  // The key type that characters are bound with, and its number of levels:
  // four (plain, Shift, AltGr, both) where the keymap has such a type and
  // an AltGr key, else two.
  int bind_type() const { return bind_type_; }
  int bind_levels() const { return bind_levels_; }

  unsigned int level3_mask() const { return level3_mask_; }
  unsigned char level3_keycode() const { return level3_keycode_; }
  unsigned char shift_keycode() const { return shift_keycode_; }
  unsigned int num_lock_mask() const { return num_lock_mask_; }
  unsigned int scroll_lock_mask() const { return scroll_lock_mask_; }

 private:
  explicit X11KeyboardLayout(_XkbDesc* desc);
  unsigned long SymbolAt(unsigned char keycode, int group, int level) const;
  uint8_t LayoutVirtualKey(uint8_t scan_code) const;

  _XkbDesc* desc_;
  unsigned int group_ = 0;
  std::unordered_map<char32_t, KeyChoice> characters_;
  std::array<uint8_t, 128> virtual_key_of_scan_{};
  std::array<LockKey, 256> lock_of_{};
  std::array<bool, 256> changes_state_{};
  unsigned int level3_mask_ = 0;
  unsigned char level3_keycode_ = 0;
  unsigned char shift_keycode_ = 0;
  unsigned int num_lock_mask_ = 0;
  unsigned int scroll_lock_mask_ = 0;
  int bind_type_ = 1;  // TWO_LEVEL, which every keymap has
  int bind_levels_ = 2;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_LAYOUT_H_
