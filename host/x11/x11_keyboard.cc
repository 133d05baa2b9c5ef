// The keyboard of an X server.
#include "host/x11/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <thread>

#include "host/sim/us_keyboard_layout.h"
#include "host/x11/x11_key_codes.h"
#include "interp/utf8_codec.h"

namespace brisquel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstKeycode = 8;
constexpr int kLastKeycode = 255;

bool IsLetter(uint8_t virtual_key) {
  return virtual_key >= 'A' && virtual_key <= 'Z';
}

bool IsPadScan(uint8_t scan) {
  return scan == 0x37 || (scan >= 0x47 && scan <= 0x53);
}

bool IsModifierKey(uint8_t virtual_key) {
  return virtual_key == vk::kShift || virtual_key == vk::kControl ||
         virtual_key == vk::kMenu || virtual_key == 0x5B || virtual_key == 0x5C;
}

const char* LightName(uint8_t virtual_key) {
  switch (virtual_key) {
    case vk::kCapital: return "Caps Lock";
    case vk::kNumLock: return "Num Lock";
    default: return "Scroll Lock";
  }
}

KeySym LockKeysym(uint8_t virtual_key) {
  switch (virtual_key) {
    case vk::kCapital: return XK_Caps_Lock;
    case vk::kNumLock: return XK_Num_Lock;
    default: return XK_Scroll_Lock;
  }
}

// The left- or right-hand code of a modifier key, 0 for other keys.
uint8_t SideKey(uint8_t virtual_key, int keycode) {
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(keycode - kX11KeycodeOffset));
  switch (virtual_key) {
    case vk::kShift: return key.scan_code == 0x36 ? 0xA1 : 0xA0;
    case vk::kControl: return key.extended ? 0xA3 : 0xA2;
    case vk::kMenu: return key.extended ? 0xA5 : 0xA4;
    default: return 0;
  }
}

}  // namespace

X11Keyboard::X11Keyboard(X11Connection& connection) : x_(connection) {
  Display* d = x_.display();
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(d, &opcode, &xkb_event_, &error, &major, &minor)) {
    XkbSelectEvents(d, XkbUseCoreKbd,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  }
  level3_keycode_ = XKeysymToKeycode(d, XK_ISO_Level3_Shift);
  level3_mask_ = XkbKeysymToModifiers(d, XK_ISO_Level3_Shift);
  shift_keycode_ = XKeysymToKeycode(d, XK_Shift_L);
  FindSpareCodes();
  x_.AddListener(this);
}

X11Keyboard::~X11Keyboard() {
  Display* d = x_.display();
  X11ErrorTrap trap(d);
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    if (held_[code]) FakeKey(static_cast<unsigned char>(code), false);
  }
  for (BoundCode& bound : bound_) {
    std::this_thread::sleep_until(bound.last_use + kBindingSettle);
    Unbind(bound);
  }
  if (hook_ != nullptr) XUngrabKeyboard(d, CurrentTime);
  trap.Result();
  x_.RemoveListener(this);
  if (layout_ != nullptr) XkbFreeKeyboard(layout_, 0, True);
}

void X11Keyboard::HandleEvent(const XEvent& event) {
  if (event.type == xkb_event_) {
    layout_stale_ = true;
    return;
  }
  if (event.type == MappingNotify) {
    XMappingEvent mapping = event.xmapping;
    XRefreshKeyboardMapping(&mapping);
    layout_stale_ = true;
    return;
  }
  if (hook_ == nullptr ||
      (event.type != KeyPress && event.type != KeyRelease)) {
    return;
  }
  const unsigned int code = event.xkey.keycode;
  const bool release = event.type == KeyRelease;
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(code - kX11KeycodeOffset));
  uint32_t info = key_info::Make(key.scan_code, key.extended, release,
                                 release || captured_down_[code & 0xFF]);
  if (event.xkey.state & Mod1Mask) info |= key_info::kAltDown;
  captured_down_[code & 0xFF] = !release;
  // The grab already keeps the key from the focus window.
  handling_event_ = true;
  event_modifiers_ = event.xkey.state;
  hook_->OnKeyEvent(VirtualKeyOfKeycode(static_cast<unsigned char>(code)),
                    info);
  handling_event_ = false;
}

unsigned int X11Keyboard::Group() {
  XkbStateRec state{};
  XkbGetState(x_.display(), XkbUseCoreKbd, &state);
  return state.group;
}

void X11Keyboard::RefreshLayout() {
  if (!handling_event_) x_.ProcessEvents();
  unsigned int group = Group();
  if (!layout_stale_ && layout_ != nullptr && group == layout_group_) return;
  if (layout_ != nullptr) XkbFreeKeyboard(layout_, 0, True);
  layout_ = XkbGetMap(x_.display(), XkbAllClientInfoMask, XkbUseCoreKbd);
  layout_stale_ = false;
  layout_group_ = group;
  for (int scan = 1; scan < 0x80; ++scan) {
    virtual_key_of_scan_[scan] = LayoutVirtualKey(static_cast<uint8_t>(scan));
  }
}

// A letter key is known by its letter, wherever the layout puts it; the
// other keys keep their US meaning unless it is a letter they do not type.
uint8_t X11Keyboard::LayoutVirtualKey(uint8_t scan) {
  char32_t plain = CharacterAt(static_cast<unsigned char>(scan + 8), 0);
  if (plain >= 'a' && plain <= 'z') return static_cast<uint8_t>(plain - 32);
  if (plain >= 'A' && plain <= 'Z') return static_cast<uint8_t>(plain);
  if (scan == 0x56) return 0xE2;  // the key beside the left Shift
  uint8_t us = UsVirtualKeyOf(scan);
  if (!IsLetter(us)) return us;
  uint8_t punctuation = PunctuationVirtualKey(plain);
  return punctuation != 0 ? punctuation : 0xDF;
}

char32_t X11Keyboard::CharacterAt(unsigned char keycode, unsigned int mods) {
  if (layout_ == nullptr) return 0;
  unsigned int consumed = 0;
  KeySym sym = NoSymbol;
  if (!XkbTranslateKeyCode(layout_, keycode, mods | (layout_group_ << 13),
                           &consumed, &sym)) {
    return 0;
  }
  return CharacterOfKeysym(sym);
}

std::optional<X11Keyboard::KeyChoice> X11Keyboard::FindCharacter(
    char32_t character, bool with_level3) {
  std::vector<unsigned int> mods = {0, ShiftMask};
  if (with_level3 && level3_mask_ != 0 && level3_keycode_ != 0) {
    mods.push_back(level3_mask_);
    mods.push_back(level3_mask_ | ShiftMask);
  }
  // The main keys first, in scan-code order, as a PC keyboard finds them.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = kFirstKeycode + 1; code <= kLastKeycode; ++code) {
      int scan = code - kX11KeycodeOffset;
      bool main = scan < 0x80 && !IsPadScan(static_cast<uint8_t>(scan));
      if (main != (pass == 0)) continue;
      for (unsigned int m : mods) {
        if (CharacterAt(static_cast<unsigned char>(code), m) == character) {
          return KeyChoice{static_cast<unsigned char>(code), m};
        }
      }
    }
  }
  return std::nullopt;
}

KeyLights X11Keyboard::Lights() {
  return {LockOn(vk::kCapital), LockOn(vk::kNumLock), LockOn(vk::kScroll)};
}

bool X11Keyboard::SetLights(const KeyLights& lights) {
  SetLock(vk::kCapital, lights.caps);
  SetLock(vk::kNumLock, lights.num);
  SetLock(vk::kScroll, lights.scroll);
  KeyLights now = Lights();
  return now.caps == lights.caps && now.num == lights.num &&
         now.scroll == lights.scroll;
}

bool X11Keyboard::LockOn(uint8_t virtual_key) {
  Bool on = False;
  XkbGetNamedIndicator(x_.display(), x_.Intern(LightName(virtual_key)), nullptr,
                       &on, nullptr, nullptr);
  return on;
}

// Through the lock modifier where the lock has one; Scroll Lock usually
// has none and is an indicator of its own.
void X11Keyboard::SetLock(uint8_t virtual_key, bool on) {
  if (LockOn(virtual_key) == on) return;
  Display* d = x_.display();
  unsigned int mask = virtual_key == vk::kCapital
                          ? static_cast<unsigned int>(LockMask)
                          : XkbKeysymToModifiers(d, LockKeysym(virtual_key));
  if (mask != 0) {
    XkbLockModifiers(d, XkbUseCoreKbd, mask, on ? mask : 0);
  } else {
    XkbSetNamedIndicator(d, x_.Intern(LightName(virtual_key)), True, on, False,
                         nullptr);
  }
  XSync(d, False);
}

int16_t X11Keyboard::VkKeyScan(char32_t character) {
  if (character == 0) return kNoKey;
  if (character < 0x20) return UsVkKeyScan(character);
  RefreshLayout();
  std::optional<KeyChoice> choice = FindCharacter(character, false);
  if (!choice) return kNoKey;
  int scan = choice->keycode - kX11KeycodeOffset;
  if (scan >= 0x80 || IsPadScan(static_cast<uint8_t>(scan))) return kNoKey;
  uint8_t virtual_key = virtual_key_of_scan_[scan];
  if (virtual_key == 0 || ScanCodeOf(virtual_key) != scan) return kNoKey;
  int needs = (choice->mods & ShiftMask) ? kNeedsShift : 0;
  return static_cast<int16_t>(virtual_key | needs << 8);
}

uint8_t X11Keyboard::ScanCodeOf(uint8_t virtual_key) {
  if (virtual_key == 0) return 0;
  RefreshLayout();
  for (int scan = 1; scan < 0x80; ++scan) {
    if (virtual_key_of_scan_[scan] == virtual_key) {
      return static_cast<uint8_t>(scan);
    }
  }
  return UsScanCodeOf(virtual_key);
}

uint8_t X11Keyboard::VirtualKeyOf(uint8_t scan_code) {
  RefreshLayout();
  if (scan_code < 0x80 && virtual_key_of_scan_[scan_code] != 0) {
    return virtual_key_of_scan_[scan_code];
  }
  return UsVirtualKeyOf(scan_code);
}

uint8_t X11Keyboard::VirtualKeyOfKeycode(unsigned char keycode) {
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(keycode - kX11KeycodeOffset));
  if (key.virtual_key != 0) return key.virtual_key;
  if (key.scan_code == 0) return 0;
  return VirtualKeyOf(key.scan_code);
}

void X11Keyboard::FakeKey(unsigned char keycode, bool press) {
  XTestFakeKeyEvent(x_.display(), keycode, press ? True : False, CurrentTime);
  XFlush(x_.display());
  held_[keycode] = press;
}

void X11Keyboard::SendKeyEvent(const KeyEvent& event) {
  UnbindIdle();
  uint16_t evdev =
      EvdevCodeOf(event.virtual_key, event.scan_code, event.extended);
  int code = evdev + kX11KeycodeOffset;
  if (evdev == 0 || code > kLastKeycode) return;
  FakeKey(static_cast<unsigned char>(code), !event.release);
}

KeyStateArray X11Keyboard::GetKeyboardState() {
  UnbindIdle();
  KeyStateArray state{};
  char keys[32] = {};
  XQueryKeymap(x_.display(), keys);
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    if (!(keys[code / 8] & (1 << (code % 8)))) continue;
    uint8_t virtual_key = VirtualKeyOfKeycode(static_cast<unsigned char>(code));
    if (virtual_key == 0) continue;
    state[virtual_key] |= kKeyDown;
    if (uint8_t side = SideKey(virtual_key, code); side != 0) {
      state[side] |= kKeyDown;
    }
  }
  for (uint8_t light : {vk::kCapital, vk::kNumLock, vk::kScroll}) {
    if (LockOn(light)) state[light] |= kKeyToggled;
  }
  if (handling_event_) {
    // By now the sender may have let go of Shift or Ctrl already.
    struct Held {
      unsigned int mask;
      uint8_t key, left, right;
    };
    for (Held held : {Held{ShiftMask, vk::kShift, 0xA0, 0xA1},
                      Held{ControlMask, vk::kControl, 0xA2, 0xA3}}) {
      if (event_modifiers_ & held.mask) {
        if (!(state[held.key] & kKeyDown)) state[held.left] |= kKeyDown;
        state[held.key] |= kKeyDown;
      } else {
        for (uint8_t key : {held.key, held.left, held.right}) {
          state[key] &= static_cast<uint8_t>(~kKeyDown);
        }
      }
    }
  }
  return state;
}

void X11Keyboard::SetKeyboardState(const KeyStateArray& state) {
  ReleaseModifiersExcept(state);
  for (uint8_t light : {vk::kCapital, vk::kNumLock, vk::kScroll}) {
    SetLock(light, (state[light] & kKeyToggled) != 0);
  }
}

void X11Keyboard::ReleaseModifiersExcept(const KeyStateArray& state) {
  char keys[32] = {};
  XQueryKeymap(x_.display(), keys);
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    if (!(keys[code / 8] & (1 << (code % 8)))) continue;
    auto keycode = static_cast<unsigned char>(code);
    uint8_t virtual_key = VirtualKeyOfKeycode(keycode);
    bool modifier = IsModifierKey(virtual_key) ||
                    (level3_keycode_ != 0 && keycode == level3_keycode_);
    if (modifier && !(state[virtual_key] & kKeyDown)) FakeKey(keycode, false);
  }
}

bool X11Keyboard::SetKeyHook(KeyHook* hook) {
  Display* d = x_.display();
  if (hook == nullptr) {
    if (hook_ != nullptr) XUngrabKeyboard(d, CurrentTime);
    XFlush(d);
    hook_ = nullptr;
    return true;
  }
  // Another client (a menu, the window manager) may hold the keyboard for
  // a moment.
  auto until = Clock::now() + std::chrono::seconds(1);
  while (XGrabKeyboard(d, x_.root(), False, GrabModeAsync, GrabModeAsync,
                       CurrentTime) != GrabSuccess) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  captured_down_ = {};
  hook_ = hook;
  return true;
}

bool X11Keyboard::WaitForKeyEvents() {
  UnbindIdle();
  Display* d = x_.display();
  if (XPending(d) == 0) {
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 100);
  }
  x_.ProcessEvents();
  return true;
}

std::string X11Keyboard::GetKeyNameText(uint32_t key_info) {
  return UsKeyName(key_info);
}

std::string X11Keyboard::ToAscii(uint8_t /*virtual_key*/, uint32_t key_info,
                                 const KeyStateArray& state) {
  RefreshLayout();
  const bool extended = key_info & key_info::kExtended;
  uint16_t evdev = EvdevCodeOf(0, key_info::ScanCode(key_info), extended);
  if (evdev == 0 || evdev + kX11KeycodeOffset > kLastKeycode) return {};
  unsigned int mods = 0;
  if (state[vk::kShift] & kKeyDown) mods |= ShiftMask;
  if (state[vk::kCapital] & kKeyToggled) mods |= LockMask;
  if (state[vk::kNumLock] & kKeyToggled) {
    mods |= XkbKeysymToModifiers(x_.display(), XK_Num_Lock);
  }
  if (state[0xA5] & kKeyDown) mods |= level3_mask_;  // AltGr
  char32_t typed =
      CharacterAt(static_cast<unsigned char>(evdev + kX11KeycodeOffset), mods);
  if (typed == 0) return {};
  if ((state[vk::kControl] & kKeyDown) && !(state[0xA5] & kKeyDown)) {
    if (typed >= 'a' && typed <= 'z')
      typed -= 'a' - 1;
    else if (typed >= 'A' && typed <= 'Z')
      typed -= 'A' - 1;
    else
      return {};
  }
  std::string text;
  AppendUtf8(typed, &text);
  return text;
}

}  // namespace brisquel
