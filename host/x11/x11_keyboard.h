// The keyboard of an X server: key events injected through XTest at the X
// key codes of the PC scan codes (scan code + 8, the extended keys at their
// own codes), the layout read from XKB's current group, the lights through
// XKB indicators, and key capture by a keyboard grab.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "host/x11/x11_connection.h"

struct _XkbDesc;  // XKBlib's keyboard description

namespace brisquel {

class X11Keyboard final : public Keyboard, private X11EventListener {
 public:
  // `connection` must outlive this. Keys this object holds down and key
  // codes it bound to characters are given back when it is destroyed, also
  // when a job is broken off between a press and its release.
  explicit X11Keyboard(X11Connection& connection);
  ~X11Keyboard() override;
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  KeyLights Lights() override;
  bool SetLights(const KeyLights& lights) override;

  // Characters reached with Shift or without modifiers in the current
  // group; those behind AltGr answer kNoKey, so they come through
  // TypeCharacter, which presses AltGr itself.
  int16_t VkKeyScan(char32_t character) override;
  uint8_t ScanCodeOf(uint8_t virtual_key) override;
  uint8_t VirtualKeyOf(uint8_t scan_code) override;

  void SendKeyEvent(const KeyEvent& event) override;
  bool TypeCharacter(char32_t character) override;

  KeyStateArray GetKeyboardState() override;
  // Modifiers marked up are released when held (by the user or by us), so
  // a held Shift does not change what is typed; the lock states are set.
  void SetKeyboardState(const KeyStateArray& state) override;

  bool SetKeyHook(KeyHook* hook) override;
  bool WaitForKeyEvents() override;
  std::string GetKeyNameText(uint32_t key_info) override;
  std::string ToAscii(uint8_t virtual_key, uint32_t key_info,
                      const KeyStateArray& state) override;

 private:
  // How long a key code lent to a character stays bound after its last use:
  // the client interprets a key event only when it reads it, so the binding
  // must outlive the event's way through its queue.
  static constexpr std::chrono::milliseconds kBindingSettle{250};

  // A key code lent to a character no key types.
  struct BoundCode {
    unsigned char keycode = 0;
    char32_t character = 0;
    std::chrono::steady_clock::time_point last_use;
  };

  // A key code and the modifiers with which it types a character.
  struct KeyChoice {
    unsigned char keycode = 0;
    unsigned int mods = 0;
  };

  void HandleEvent(const _XEvent& event) override;
  void FindSpareCodes();
  void RefreshLayout();
  uint8_t LayoutVirtualKey(uint8_t scan_code);
  char32_t CharacterAt(unsigned char keycode, unsigned int mods);
  std::optional<KeyChoice> FindCharacter(char32_t character, bool with_level3);
  unsigned int Group();
  void FakeKey(unsigned char keycode, bool press);
  bool TypeFromKeymap(char32_t character);
  bool TypeBound(char32_t character);
  BoundCode* BindCode(char32_t character);
  void Unbind(BoundCode& bound);
  void UnbindIdle();
  void ReleaseModifiersExcept(const KeyStateArray& state);
  void SetLock(uint8_t virtual_key, bool on);
  bool LockOn(uint8_t virtual_key);
  uint8_t VirtualKeyOfKeycode(unsigned char keycode);

  X11Connection& x_;
  ::_XkbDesc* layout_ = nullptr;  // the client map, read anew on change
  bool layout_stale_ = true;
  bool handling_event_ = false;  // no nested reading of events
  // The modifiers the event being handled carried: the key state a hook
  // reads must be the one of that key press, not of the moment it is read.
  unsigned int event_modifiers_ = 0;
  int xkb_event_ = -1;
  unsigned int level3_mask_ = 0;
  unsigned char level3_keycode_ = 0;
  unsigned char shift_keycode_ = 0;
  unsigned int layout_group_ = ~0u;
  std::array<uint8_t, 128> virtual_key_of_scan_{};
  std::array<bool, 256> held_{};  // pressed by us and not yet released
  std::vector<unsigned char> spare_codes_;
  std::vector<BoundCode> bound_;
  KeyHook* hook_ = nullptr;
  std::array<bool, 256> captured_down_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_H_
