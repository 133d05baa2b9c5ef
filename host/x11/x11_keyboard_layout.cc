// The keymap as tables.
#include "host/x11/x11_keyboard_layout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "host/us_keyboard_layout.h"
#include "host/x11/x11_key_codes.h"

namespace brisquel {
namespace {

// Scan codes 0x37 and 0x47 to 0x53 belong to the number pad. Rebuild() uses this to put them off
// to its second pass, so that a character found on both the main block and the pad is bound to the
// main key.
bool IsPadScan(int scan) {
  return scan == 0x37 || (scan >= 0x47 && scan <= 0x53);
}

bool IsLetter(uint8_t virtual_key) {
  return virtual_key >= 'A' && virtual_key <= 'Z';
}

// Keysyms whose actions lock a modifier or move the group. The plain
// shifts (ISO_Level3_Shift, ISO_Level5_Shift) only act while held.
bool ChangesStateKeysym(KeySym sym) {
  // Both shifts have values inside the ISO_Lock to ISO_Level5_Lock range tested below, so they
  // must be turned away before the switch or an AltGr key would count as changing state.
  if (sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift) return false;
  switch (sym) {
    case XK_Caps_Lock:
    case XK_Shift_Lock:
    case XK_Num_Lock:
    case XK_Scroll_Lock:
    case XK_Mode_switch: return true;
    default: return sym >= XK_ISO_Lock && sym <= XK_ISO_Level5_Lock;
  }
}

// FOUR_LEVEL as XKB defines it: Shift, the third level, both.
bool IsFourLevel(const XkbKeyTypeRec& type, unsigned int level3) {
  const unsigned int shift = ShiftMask;
  if (type.num_levels != 4 || type.mods.mask != (shift | level3)) return false;
  int found = 0;
  for (int i = 0; i < type.map_count; ++i) {
    const XkbKTMapEntryRec& entry = type.map[i];
    // XKB marks an entry inactive when its virtual modifiers map to no real ones; such an entry
    // never matches a key state and says nothing about the levels.
    if (!entry.active) continue;
    const unsigned int mods = entry.mods.mask;
    // With Shift 0x01 and a third-level mask of 0x80, entries 0x01, 0x80 and 0x81 must lead to
    // levels 1, 2 and 3. Any other mask gives -1, which no level equals, so the type is refused.
    // Level 0 has no entry to check because XKB falls back to it for unlisted states.
    const int expected = mods == shift              ? 1
                         : mods == level3           ? 2
                         : mods == (shift | level3) ? 3
                                                    : -1;
    if (expected != entry.level) return false;
    ++found;
  }
  return found == 3 && type.preserve == nullptr;
}

}  // namespace

// The new layout takes ownership of the description. Its character, lock and scan-code tables stay
// empty until the caller runs Rebuild(); only the modifier and bind-type values are ready at once.
std::unique_ptr<X11KeyboardLayout> X11KeyboardLayout::Read(Display* display) {
  XkbDescPtr desc = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (desc == nullptr) return nullptr;
  return std::unique_ptr<X11KeyboardLayout>(new X11KeyboardLayout(desc));
}

X11KeyboardLayout::X11KeyboardLayout(XkbDescPtr desc) : desc_(desc) {
  shift_keycode_ = KeycodeOf(XK_Shift_L);
  level3_keycode_ = KeycodeOf(XK_ISO_Level3_Shift);
  level3_mask_ = ModifiersOf(XK_ISO_Level3_Shift);
  num_lock_mask_ = ModifiersOf(XK_Num_Lock);
  scroll_lock_mask_ = ModifiersOf(XK_Scroll_Lock);
  // Two levels are the fallback. The search below runs only when the keymap has both a third-level
  // key and a modifier for it, and the first fitting type wins.
  bind_type_ = XkbTwoLevelIndex;
  bind_levels_ = 2;
  for (int t = 0;
       t < desc_->map->num_types && level3_keycode_ != 0 && level3_mask_ != 0;
       ++t) {
    if (IsFourLevel(desc_->map->types[t], level3_mask_)) {
      bind_type_ = t;
      bind_levels_ = 4;
      break;
    }
  }
}

X11KeyboardLayout::~X11KeyboardLayout() {
  // The True frees the description itself along with all its parts, so a pointer taken from desc()
  // dies with the layout.
  XkbFreeKeyboard(desc_, 0, True);
}

unsigned long X11KeyboardLayout::SymbolAt(unsigned char keycode, int group,
                                          int level) const {
  // The XKB macros index their arrays unchecked, so key code, group and level are tested first.
  // The width is that of the key's widest group.
  if (!XkbKeycodeInRange(desc_, keycode)) return NoSymbol;
  if (group >= XkbKeyNumGroups(desc_, keycode)) return NoSymbol;
  if (level >= XkbKeyGroupsWidth(desc_, keycode)) return NoSymbol;
  return XkbKeySymEntry(desc_, keycode, level, group);
}

void X11KeyboardLayout::Rebuild(unsigned int group,
                                const std::vector<unsigned char>& lent) {
  // Set before any table is filled: the character lookups below go through KeysymAt(), which reads
  // group_.
  group_ = group;
  std::array<bool, 256> left_out{};
  for (unsigned char code : lent) left_out[code] = true;

  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    auto keycode = static_cast<unsigned char>(code);
    // Only the first symbol of the first group decides which lock a key is, while the scan below
    // looks at every group and level for state-changing symbols.
    switch (SymbolAt(keycode, 0, 0)) {
      case XK_Caps_Lock: lock_of_[code] = LockKey::kCaps; break;
      case XK_Num_Lock: lock_of_[code] = LockKey::kNum; break;
      case XK_Scroll_Lock: lock_of_[code] = LockKey::kScroll; break;
      default: lock_of_[code] = LockKey::kNone; break;
    }
    bool changes = false;
    const int groups =
        XkbKeycodeInRange(desc_, keycode) ? XkbKeyNumGroups(desc_, keycode) : 0;
    for (int g = 0; g < groups && !changes; ++g) {
      for (int level = 0; level < XkbKeyGroupsWidth(desc_, keycode); ++level) {
        changes = changes || ChangesStateKeysym(SymbolAt(keycode, g, level));
      }
    }
    changes_state_[code] = changes;
  }

  characters_.clear();
  std::vector<std::vector<unsigned int>> mod_passes = {{0, ShiftMask}};
  if (level3_mask_ != 0 && level3_keycode_ != 0) {
    mod_passes.push_back({level3_mask_, level3_mask_ | ShiftMask});
  }
  // Plain and shifted characters first, then those behind AltGr; within
  // each, the main keys first, in scan-code order, as a PC keyboard finds
  // them. The first key found for a character keeps it.
  for (const std::vector<unsigned int>& mods : mod_passes) {
    // Pass 0 takes the main keys, pass 1 the pad and the scan codes from 0x80 up. On a US layout
    // '*' is thus found as Shift with key code 17 (scan 0x09), before the pad's own key at scan
    // 0x37 is looked at.
    for (int pass = 0; pass < 2; ++pass) {
      for (int code = kFirstKeycode + 1; code <= kLastKeycode; ++code) {
        int scan = code - kX11KeycodeOffset;
        bool main = scan < 0x80 && !IsPadScan(scan);
        if (main != (pass == 0) || left_out[code]) continue;
        for (unsigned int m : mods) {
          auto keycode = static_cast<unsigned char>(code);
          char32_t typed = CharacterAt(keycode, m);
          if (typed != 0) {
            // try_emplace leaves an existing entry alone, which is what makes the order of these
            // loops the order of preference.
            characters_.try_emplace(typed, KeyChoice{keycode, m});
          }
        }
      }
    }
  }
  for (int scan = 1; scan < 0x80; ++scan) {
    virtual_key_of_scan_[scan] = LayoutVirtualKey(static_cast<uint8_t>(scan));
  }
}

unsigned long X11KeyboardLayout::KeysymAt(unsigned char keycode,
                                          unsigned int mods) const {
  unsigned int consumed = 0;
  KeySym sym = NoSymbol;
  // An X key state carries the group in bits 13 and 14, so group 1 is added as 0x2000. Without it
  // the lookup would always use the first group.
  if (!XkbTranslateKeyCode(desc_, keycode, mods | (group_ << 13), &consumed,
                           &sym)) {
    return NoSymbol;
  }
  return sym;
}

char32_t X11KeyboardLayout::CharacterAt(unsigned char keycode,
                                        unsigned int mods) const {
  return CharacterOfKeysym(KeysymAt(keycode, mods));
}

std::optional<X11KeyboardLayout::KeyChoice> X11KeyboardLayout::Find(
    char32_t character) const {
  auto found = characters_.find(character);
  if (found == characters_.end()) return std::nullopt;
  return found->second;
}

// A letter key is known by its letter, wherever the layout puts it; the
// other keys keep their US meaning unless it is a letter they do not type.
uint8_t X11KeyboardLayout::LayoutVirtualKey(uint8_t scan) const {
  // The letter tests come first, so a key that types a Latin letter takes that letter's code
  // whatever its place. On a French layout scan 0x10, the US Q, types 'a' (97) and gives 97 - 32 =
  // 65, 'A'.
  char32_t plain = CharacterAt(static_cast<unsigned char>(scan + 8), 0);
  if (plain >= 'a' && plain <= 'z') return static_cast<uint8_t>(plain - 32);
  if (plain >= 'A' && plain <= 'Z') return static_cast<uint8_t>(plain);
  if (scan == 0x56) return 0xE2;  // the key beside the left Shift
  uint8_t us = UsVirtualKeyOf(scan);
  // Reached only by keys that type no Latin letter. A US letter code here would clash with the key
  // that really types that letter, so the typed character decides instead: the US M key on a
  // French layout types ',' and is looked up as punctuation. If that finds nothing, 0xDF stands
  // in.
  if (!IsLetter(us)) return us;
  uint8_t punctuation = PunctuationVirtualKey(plain);
  return punctuation != 0 ? punctuation : 0xDF;
}

unsigned char X11KeyboardLayout::KeycodeOf(unsigned long keysym) const {
  for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code) {
    auto keycode = static_cast<unsigned char>(code);
    const int width = XkbKeyGroupsWidth(desc_, keycode);
    for (int g = 0; g < XkbKeyNumGroups(desc_, keycode); ++g) {
      for (int level = 0; level < width; ++level) {
        // The lowest key code wins, then the lowest group and level. Real X key codes start at 8,
        // which leaves 0 free to mean none.
        if (SymbolAt(keycode, g, level) == keysym) return keycode;
      }
    }
  }
  return 0;
}

unsigned int X11KeyboardLayout::ModifiersOf(unsigned long keysym) const {
  unsigned char keycode = KeycodeOf(keysym);
  // Key code 0 is the "not found" answer and must not be used as an index. Otherwise the result is
  // the real modifier mask of that one key, even if other keys carry the same keysym.
  if (keycode == 0 || desc_->map->modmap == nullptr) return 0;
  return desc_->map->modmap[keycode];
}

std::vector<unsigned char> X11KeyboardLayout::KeycodesWithoutSymbols() const {
  std::vector<unsigned char> codes;
  for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code) {
    auto keycode = static_cast<unsigned char>(code);
    bool empty = true;
    const int count = XkbKeyNumSyms(desc_, keycode);
    const KeySym* syms = XkbKeySymsPtr(desc_, keycode);
    // A key with no symbols at all skips the loop and stays empty, like one whose entries are all
    // NoSymbol.
    for (int i = 0; i < count && empty; ++i) empty = syms[i] == NoSymbol;
    if (empty) codes.push_back(keycode);
  }
  return codes;
}

}  // namespace brisquel
