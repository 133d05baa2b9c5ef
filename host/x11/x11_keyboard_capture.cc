// Key capture by a keyboard grab, and what captured keys mean.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <thread>

#include "base/utf8_codec.h"
#include "host/input_records.h"
#include "host/us_keyboard_layout.h"
#include "host/x11/x11_break_key.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"

namespace brisquel {
namespace {

// How often a held keyboard is asked for again.
constexpr auto kGrabRetry = std::chrono::milliseconds(20);

}  // namespace

bool X11Keyboard::SetKeyHook(KeyHook* hook) {
  Display* d = x_.display();
  if (hook == nullptr) {
    if (hook_ != nullptr) {
      XUngrabKeyboard(d, CurrentTime);
      XFlush(d);
      Record(kKeyboardFamily, CaptureForTrace(false));
    }
    hook_ = nullptr;
    return true;
  }
  BeginCommand();
  // Another program (a menu, the window manager) may hold the keyboard; a
  // capture that waits for a key waits for it too, but the Break key may
  // end the wait.
  const uint16_t break_state =
      options_.break_key != nullptr ? options_.break_key->State() : 0;
  while (XGrabKeyboard(d, x_.root(), False, GrabModeAsync, GrabModeAsync,
                       CurrentTime) != GrabSuccess) {
    if (options_.break_key != nullptr &&
        options_.break_key->State() != break_state) {
      return false;
    }
    if (options_.ending && options_.ending()) return false;
    std::this_thread::sleep_for(kGrabRetry);
  }
  captured_down_ = {};
  hook_ = hook;
  Record(kKeyboardFamily, CaptureForTrace(true));
  return true;
}

bool X11Keyboard::WaitForKeyEvents() {
  Display* d = x_.display();
  if (XPending(d) == 0) {
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 100);
  }
  x_.ProcessEvents();
  return !(options_.ending && options_.ending());
}

std::string X11Keyboard::GetKeyNameText(uint32_t key_info) {
  return UsKeyName(key_info);
}

std::string X11Keyboard::ToAscii(uint8_t /*virtual_key*/, uint32_t key_info,
                                 const KeyStateArray& state) {
  EnsureLayout();
  if (layout_ == nullptr) return {};
  const bool extended = key_info & key_info::kExtended;
  uint16_t evdev = EvdevCodeOf(0, key_info::ScanCode(key_info), extended);
  if (evdev == 0 ||
      evdev + kX11KeycodeOffset > X11KeyboardLayout::kLastKeycode) {
    return {};
  }
  unsigned int mods = 0;
  if (state[vk::kShift] & kKeyDown) mods |= ShiftMask;
  if (state[vk::kCapital] & kKeyToggled) mods |= LockMask;
  if (state[vk::kNumLock] & kKeyToggled) mods |= layout_->num_lock_mask();
  if (state[0xA5] & kKeyDown) mods |= layout_->level3_mask();  // AltGr
  char32_t typed = layout_->CharacterAt(
      static_cast<unsigned char>(evdev + kX11KeycodeOffset), mods);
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
