// The keyboard of an X server: key events injected through XTest at the X
// key codes of the PC scan codes (scan code + 8, the extended keys at their
// own codes), the layout read from XKB, the lights as XKB indicators, and
// key capture by a keyboard grab.
//
// Typing asks the server nothing per key. The layout is read once (again
// after a keymap change that is not ours); the key and lock state is read
// once per command and then followed from the events sent and XKB's state
// notifications. Only a key that locks a modifier or moves
// the group costs a round trip, to learn where the server stands.
//
// A character no key types is typed through a key code without symbols,
// bound to it for the rest of the run (see X11KeyBindings). Before a code is
// given to another character, the client that receives the keys must have
// fetched the keymap of the change before (X11KeymapWatch), so that no key
// reaches it under a binding it no longer has. Every code is given back
// when the keyboard goes, and after a lost connection over a new one; a
// note in $XDG_RUNTIME_DIR lets the next start give back what a killed run
// left.
//
// Single-threaded: everything runs on the runner's thread.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/keyboard.h"
#include "host/trace.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_keyboard_bindings.h"
#include "host/x11/x11_keyboard_layout.h"
#include "host/x11/x11_keyboard_record.h"

namespace brisquel {

class X11BreakKey;
class X11KeymapWatch;

struct X11KeyboardOptions {
  // Tested while a capture waits for another program to let go of the
  // keyboard: a press gives the wait up. Its tests around each command also
  // tell the keyboard where a command begins. May be null.
  X11BreakKey* break_key = nullptr;
  // Where the key, light and capture records go; null for none. `focus`
  // names the focus window in key records (asked once per command).
  Trace* trace = nullptr;
  std::function<WindowHandle()> focus;
  // True once the program is on its way out (SIGTERM): a key wait ends.
  std::function<bool()> ending;
  // Where the codes lent to characters are noted; empty for no note.
  std::string record_directory = X11KeyboardRecord::DefaultDirectory();
  // At most this many codes are lent (0: every code without symbols).
  size_t max_lent_codes = 0;
};

class X11Keyboard final : public Keyboard,
                          private X11EventListener,
                          private X11LostServerHandler {
 public:
  // `connection` (and what `options` points to) must outlive this. Keys
  // this object holds down and key codes it bound to characters are given
  // back when it is destroyed, also when a job is broken off between a
  // press and its release.
  explicit X11Keyboard(X11Connection& connection,
                       X11KeyboardOptions options = {});
  ~X11Keyboard() override;
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  KeyLights Lights() override;
  bool SetLights(const KeyLights& lights) override;

  // Characters reached with Shift or without modifiers in the current
  // group; those behind AltGr answer kNoKey, so they come through
  // TypeCharacter, which presses AltGr itself.
  int16_t VkKeyScan(char32_t character) override;
  // Notes the key asked for: the pad's digits share their scan codes with
  // the cursor keys, and the event that follows says only the latter.
  uint8_t ScanCodeOf(uint8_t virtual_key) override;
  uint8_t VirtualKeyOf(uint8_t scan_code) override;

  // A pad digit (or the pad's decimal point) asked for by its own key
  // types the digit whatever Num Lock says.
  void SendKeyEvent(const KeyEvent& event) override;
  void PrepareToType(std::string_view key_text) override;
  bool TypeCharacter(char32_t character) override;

  // Lock lights toggle at the press of their key, as on a PC, although XKB
  // unlocks at the release.
  KeyStateArray GetKeyboardState() override;
  // Modifiers marked up are released when held (by the user or by us), so
  // a held Shift does not change what is typed; the lock states are set.
  void SetKeyboardState(const KeyStateArray& state) override;
  // Real input is not held back on X11 (the lock state changes in one
  // request); the call is recorded as on the built-in desktop.
  bool EnableHardwareInput(bool enable) override;

  // Waits for as long as another program holds the keyboard, until the
  // Break key is pressed.
  bool SetKeyHook(KeyHook* hook) override;
  bool WaitForKeyEvents() override;
  std::string GetKeyNameText(uint32_t key_info) override;
  std::string ToAscii(uint8_t virtual_key, uint32_t key_info,
                      const KeyStateArray& state) override;

  // The key codes lent to characters now.
  std::vector<unsigned char> LentKeycodes() const;

 private:
  static constexpr size_t kLights = 3;  // caps, num, scroll

  // A lock key held down by us: what its light read before the press.
  struct LockPress {
    bool held = false;
    bool was_on = false;
  };

  void HandleEvent(const _XEvent& event) override;
  void OnLostServer(const std::string& display_name) override;

  // State.
  // The state is read from the server at the start of each command: at a
  // send (PrepareToType), a light command (EnableHardwareInput), a capture,
  // LEDS, and at the first call after a Break-key test.
  void BeginCommand();
  void BeginCommandIfNew();
  void ReadServerState();
  void Settle();
  void EnsureLayout();
  void ReloadLayout();
  bool LightOn(LockKey light);
  void SetLock(LockKey light, bool on);
  KeyLights View();
  void RecordLightsIfChanged(const KeyLights& before);
  bool HeldWithMask(unsigned int mask) const;
  uint8_t VirtualKeyOfKeycode(unsigned char keycode);
  void FakeKey(unsigned char keycode, bool press);
  void PressPadDigit(unsigned char keycode);
  void ReleaseModifiersExcept(const KeyStateArray& state);
  void Record(const char* family, const std::string& what);
  void RecordKey(const std::string& what);

  // Characters outside the keymap.
  bool TypeFromKeymap(char32_t character);
  bool TypeBound(char32_t character);
  const X11KeyBindings::Slot* Bind(char32_t character);
  // Key codes with their symbols by level; none but NoSymbol: no symbols.
  using CodeSymbols =
      std::vector<std::pair<unsigned char, std::vector<unsigned long>>>;
  // Gives each key code its symbols in `desc` and on the server, with the
  // key type `type`; `own` changes are known by their notices.
  void ChangeKeycodes(_XDisplay* display, _XkbDesc* desc, int type,
                      const CodeSymbols& symbols, bool own);
  CodeSymbols SymbolsOf(const std::vector<unsigned char>& keycodes) const;
  void WaitForReceivers();
  void WaitUntilTypedKeysRead(X11KeyBindings::Clock::time_point last_typed);
  unsigned long ReceivingClient();
  void GiveBackAll();
  void GiveBackLeftovers();
  void ReconcileBindings();

  X11Connection& x_;
  X11KeyboardOptions options_;
  std::string display_name_;
  std::unique_ptr<X11KeyboardLayout> layout_;
  bool layout_stale_ = false;
  bool handling_event_ = false;  // no nested reading of events
  // The modifiers the event being handled carried: the key state a hook
  // reads must be the one of that key press, not of the moment it is read.
  unsigned int event_modifiers_ = 0;
  int xkb_event_ = -1;
  std::array<int, kLights> indicator_index_{-1, -1, -1};

  // The key and lock state as the server will have it once it has taken
  // what we sent. Notifications older than `confirmed_serial_` are
  // superseded by what we read or set since.
  uint32_t command_tests_ = ~0u;
  std::array<bool, 256> held_{};          // pressed by us, not released
  std::array<bool, 256> foreign_held_{};  // down when read, not by us
  // Pressed by us at some time: a release still in the buffer when the
  // connection was cut never reached the server.
  std::array<bool, 256> pressed_ever_{};
  unsigned int indicators_ = 0;
  unsigned int group_ = 0;
  unsigned long confirmed_serial_ = 0;
  bool unsure_ = false;  // a key sent may have locked or moved something
  std::array<LockPress, kLights> lock_press_{};
  uint8_t asked_virtual_key_ = 0;
  uint8_t asked_scan_ = 0;
  bool input_enabled_ = true;
  WindowHandle focus_ = 0;
  std::optional<uint32_t> focus_tests_;

  // Characters outside the keymap.
  X11KeyBindings bindings_;
  X11KeyboardRecord record_;
  std::unique_ptr<X11KeymapWatch> watch_;
  bool watch_tried_ = false;
  int change_number_ = 0;
  std::set<unsigned long> own_change_serials_;
  bool change_unconfirmed_ = false;
  unsigned long change_receiver_ = 0;
  std::set<unsigned long> silent_clients_;
  // A code without symbols kept out of the lending: its changes, with a
  // press of it behind them, show how far the receiving client has read.
  // 0 for none.
  unsigned char sentinel_ = 0;
  bool sentinel_bound_ = false;
  std::deque<char32_t> upcoming_;

  // Capture.
  KeyHook* hook_ = nullptr;
  std::array<bool, 256> captured_down_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_H_
