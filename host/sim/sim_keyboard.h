// The built-in desktop's keyboard: a US PC keyboard (us_keyboard_layout.h)
// whose events are recorded in the trace and go to the desktop's focus
// window, a key state array with the lock lights, and a key capture that
// takes the keys a user would press from the answers.
#ifndef BRISQUEL_HOST_SIM_SIM_KEYBOARD_H_
#define BRISQUEL_HOST_SIM_SIM_KEYBOARD_H_

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "host/answer_queue.h"
#include "host/keyboard.h"
#include "host/sim/sim_desktop.h"
#include "host/trace.h"

namespace brisquel {

// Trace records, the key's name as GetKeyNameText gives it:
//   key <focus> down|up vk=0x41 scan=0x1E [ext] "A"  reached the focus window
//   key <focus> unicode U+00E9 "é"                   entered without a key
//   keyboard captured down|up vk=0x70 scan=0x3B "F1" taken by the capture
//   keyboard capture on|off
//   keyboard input off|on                            real input held back
//   keyboard lights caps=on num=off scroll=off       a lock state changed
class SimKeyboard final : public Keyboard {
 public:
  // Where the key waits take the keys a user presses: the answers, then the
  // terminal (asked with a prompt on `err`); warnings go to `err`. None of
  // them is owned; each may be null.
  struct KeySource {
    AnswerQueue* answers = nullptr;
    std::istream* terminal_in = nullptr;
    std::ostream* err = nullptr;
  };

  // Keeps references to `trace` and `desktop`, which must outlive it.
  SimKeyboard(Trace& trace, SimDesktop& desktop)
      : trace_(trace), desktop_(desktop) {}

  void SetKeySource(const KeySource& source) { source_ = source; }
  // How the lights stand when the run starts; not recorded.
  void SetInitialLights(const KeyLights& lights);

  KeyLights Lights() override;
  bool SetLights(const KeyLights& lights) override;

  int16_t VkKeyScan(char32_t character) override;
  uint8_t ScanCodeOf(uint8_t virtual_key) override;
  uint8_t VirtualKeyOf(uint8_t scan_code) override;

  void SendKeyEvent(const KeyEvent& event) override { Deliver(event); }
  // Printable characters only; control characters cannot be entered.
  bool TypeCharacter(char32_t character) override;

  KeyStateArray GetKeyboardState() override { return state_; }
  void SetKeyboardState(const KeyStateArray& state) override;
  bool EnableHardwareInput(bool enable) override;

  bool SetKeyHook(KeyHook* hook) override;
  // Presses the key of the next answer line (see PressAnswer), or of a
  // line typed at the terminal. False, after a warning, when neither has
  // one left.
  bool WaitForKeyEvents() override;
  std::string GetKeyNameText(uint32_t key_info) override;
  std::string ToAscii(uint8_t virtual_key, uint32_t key_info,
                      const KeyStateArray& state) override;

  // One answer line, pressed and released: a key by the name GETKEY gives
  // it ("F1", "Enter", "Shift", "Num 7"; any case), or one character, whose
  // key is pressed with the Shift (Ctrl) it needs held down (so the
  // character counts as one key, not as a Shift press followed by another).
  // False, with nothing pressed, when the line names no key.
  bool PressAnswer(std::string_view line);

 private:
  // Hands an event to the capture, else to the focus window, and keeps the
  // key state as a keyboard does: down while held, toggled at each press.
  void Deliver(const KeyEvent& event);
  void PressAndRelease(uint8_t virtual_key, uint8_t scan_code, bool extended);
  std::optional<std::string> NextAnswer();
  void Warn(std::string_view what);
  void RecordLightsIfChanged(const KeyLights& before);

  Trace& trace_;
  SimDesktop& desktop_;
  KeySource source_;
  KeyStateArray state_{};
  // The keys that events pressed and did not release yet. A key state array
  // written back by SetKeyboardState may still mark a key down that has
  // come up since, which must not keep its next press from toggling it.
  std::array<bool, 256> pressed_{};
  KeyHook* hook_ = nullptr;
  bool input_enabled_ = true;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_KEYBOARD_H_
