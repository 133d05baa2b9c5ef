// The keyboard: its layout (which key types which character, key codes and
// scan codes), key events entering the system's input stream, the key state
// array with the lock lights, and a system-wide capture of keys.
//
// Keys are named two ways. A virtual-key code (0 ... 255, the `vk` values
// below) says what a key means; a scan code says where it sits on a PC
// keyboard (set 1), with the extended flag for the keys that arrive with the
// E0 prefix (right Alt and Ctrl, the cursor and editing block, Num Enter and
// Num /). Without the extended flag a scan code equals the Linux evdev key
// code (the X key code - 8); a backend maps extended keys to evdev's own
// codes for them (extended 0x53 is KEY_DELETE).
//
// A character that no key types (an accented letter on a US layout, any
// non-Latin character) is not sent as a key at all but entered as the
// character itself through TypeCharacter: the built-in desktop records it as
// a Unicode entry, the X11 backend binds it to a spare key code for the
// moment it is typed.
//
// Called on the runner's thread only; a capture's hook is called back on it
// too, from within the keyboard's calls. Every operation has a default that
// does nothing and answers "none", so a backend can grow into them; the
// built-in keyboard overrides them all.
// Single-threaded: everything runs on the batch runner's thread.
#ifndef BRISQUEL_HOST_KEYBOARD_H_
#define BRISQUEL_HOST_KEYBOARD_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisquel {

struct KeyLights {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// Virtual-key codes named in code.
namespace vk {
inline constexpr uint8_t kReturn = 0x0D;
inline constexpr uint8_t kShift = 0x10;
inline constexpr uint8_t kControl = 0x11;
inline constexpr uint8_t kMenu = 0x12;  // Alt
inline constexpr uint8_t kCapital = 0x14;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kNumLock = 0x90;
inline constexpr uint8_t kScroll = 0x91;
}  // namespace vk

// One byte per virtual-key code: kKeyDown while the key is held, kKeyToggled
// while it is toggled on (for the lock keys, their light).
using KeyStateArray = std::array<uint8_t, 256>;
inline constexpr uint8_t kKeyDown = 0x80;
inline constexpr uint8_t kKeyToggled = 0x01;

// VkKeyScan's answer: the key in the low byte, the modifiers it needs in the
// high byte; kNoKey when no key types the character.
inline constexpr int16_t kNoKey = -1;
inline constexpr int kNeedsShift = 0x01;
inline constexpr int kNeedsCtrl = 0x02;
inline constexpr int kNeedsAlt = 0x04;

// One key event as it enters the input stream.
struct KeyEvent {
  uint8_t virtual_key = 0;
  uint8_t scan_code = 0;
  bool extended = false;
  bool release = false;
  bool operator==(const KeyEvent&) const = default;
};

// The 32-bit key information that comes with each key event to a capture:
// repeat count in bits 0-15, scan code in bits 16-23, then these flags.
namespace key_info {
inline constexpr uint32_t kExtended = 1u << 24;
inline constexpr uint32_t kAltDown = 1u << 29;
inline constexpr uint32_t kWasDown = 1u << 30;
inline constexpr uint32_t kReleased = 1u << 31;
inline constexpr uint8_t ScanCode(uint32_t info) {
  return static_cast<uint8_t>(info >> 16);
}
// A press or release with a repeat count of 1.
inline constexpr uint32_t Make(uint8_t scan_code, bool extended, bool release,
                               bool was_down) {
  return 1u | uint32_t{scan_code} << 16 | (extended ? kExtended : 0) |
         (was_down ? kWasDown : 0) | (release ? kReleased : 0);
}
}  // namespace key_info

// A system-wide key capture, installed with Keyboard::SetKeyHook.
class KeyHook {
 public:
  virtual ~KeyHook() = default;
  // Sees every key event of the system while installed, before the focus
  // window does. True discards the event; false lets it go on (and count
  // in the key state).
  virtual bool OnKeyEvent(uint8_t virtual_key, uint32_t key_info) = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  virtual KeyLights Lights() = 0;
  // Sets all three lock states; false when the keyboard cannot be changed.
  virtual bool SetLights(const KeyLights&) { return false; }

  // The key and modifiers that type `character` (a Unicode code point), as
  // described at kNoKey.
  virtual int16_t VkKeyScan(char32_t /*character*/) { return kNoKey; }
  // The scan code of a virtual-key code, 0 when no key has it; and the
  // virtual-key code of a scan code, 0 when it names no key.
  virtual uint8_t ScanCodeOf(uint8_t /*virtual_key*/) { return 0; }
  virtual uint8_t VirtualKeyOf(uint8_t /*scan_code*/) { return 0; }

  // Puts one key event into the input stream as if typed. The virtual-key
  // code is what the key means: Delete comes with the scan code it shares
  // with the numeric pad's Del and must still delete under Num Lock, so a
  // backend that injects key positions chooses them by the code.
  virtual void SendKeyEvent(const KeyEvent&) {}
  // Enters a character that no key types; false when it cannot be entered.
  virtual bool TypeCharacter(char32_t /*character*/) { return false; }
  // The key text about to be sent, as the script wrote it: a hint that lets
  // a backend make ready at once the characters of it that no key types.
  // Each still comes through TypeCharacter, in order.
  virtual void PrepareToType(std::string_view /*key_text*/) {}

  // The system's view of which keys are down and toggled, read or replaced.
  virtual KeyStateArray GetKeyboardState() { return {}; }
  virtual void SetKeyboardState(const KeyStateArray&) {}
  // Holds real keyboard and mouse input back (false) or lets it through
  // (true); returns the previous setting.
  virtual bool EnableHardwareInput(bool /*enable*/) { return true; }

  // Installs `hook` (not owned; it must stay alive until removed) in front
  // of every key event of the system; null removes it. False when no capture
  // can be made. REQUIRES: at most one hook at a time.
  virtual bool SetKeyHook(KeyHook* /*hook*/) { return false; }
  // Lets the keys that arrive now reach the hook. False when no key will
  // ever come any more (the built-in desktop has run out of answers), so a
  // wait for one can end.
  virtual bool WaitForKeyEvents() { return false; }
  // The name of the key in `key_info` ("A", "F1", "Enter", "Right Shift").
  virtual std::string GetKeyNameText(uint32_t /*key_info*/) { return {}; }
  // The characters (UTF-8, one or two) that the key types with `state`;
  // empty for a key that types none (function keys, cursor keys).
  virtual std::string ToAscii(uint8_t /*virtual_key*/, uint32_t /*key_info*/,
                              const KeyStateArray& /*state*/) {
    return {};
  }
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_KEYBOARD_H_
