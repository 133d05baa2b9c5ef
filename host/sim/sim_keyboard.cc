/*
 * Keeps the key state of a simulated keyboard and turns events, characters and answer lines into
 * trace records. Events from SendKeyEvent and from PressAnswer both go through Deliver, which
 * offers them to the hook first and, if they are not taken, hands their record to the desktop and
 * moves the state. WaitForKeyEvents draws a line from the answer queue or the terminal and passes
 * it to PressAnswer. The lock lights are the toggle bits of three entries in state_, so a change
 * to that array can change the lights.
 */
#include "host/sim/sim_keyboard.h"

#include <istream>
#include <ostream>

#include "base/utf8_codec.h"
#include "host/input_records.h"
#include "host/us_keyboard_layout.h"

namespace brisquel {

namespace {

constexpr std::string_view kTerminalPrompt = "-- key? ";

// Rewrites the toggle bit alone, so a lock key that is held down keeps its kKeyDown bit.
void SetToggled(KeyStateArray& state, uint8_t virtual_key, bool on) {
  state[virtual_key] = static_cast<uint8_t>(
      (state[virtual_key] & ~kKeyToggled) | (on ? kKeyToggled : 0));
}

bool SameLights(const KeyLights& a, const KeyLights& b) {
  return a.caps == b.caps && a.num == b.num && a.scroll == b.scroll;
}

// Characters that can be entered on their own: not the control characters
// of either range, nor what is no character at all.
bool IsEnterable(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
    return false;
  }
  return character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
}

}  // namespace

void SimKeyboard::SetInitialLights(const KeyLights& lights) {
  SetToggled(state_, vk::kCapital, lights.caps);
  SetToggled(state_, vk::kNumLock, lights.num);
  SetToggled(state_, vk::kScroll, lights.scroll);
}

KeyLights SimKeyboard::Lights() {
  return {(state_[vk::kCapital] & kKeyToggled) != 0,
          (state_[vk::kNumLock] & kKeyToggled) != 0,
          (state_[vk::kScroll] & kKeyToggled) != 0};
}

bool SimKeyboard::SetLights(const KeyLights& lights) {
  SetInitialLights(lights);
  trace_.Record(kKeyboardFamily, LightsForTrace(lights));
  return true;
}

void SimKeyboard::RecordLightsIfChanged(const KeyLights& before) {
  KeyLights now = Lights();
  // The state already holds the new lights here; SetLights writes the same bits again and is
  // called for its trace record.
  if (!SameLights(before, now)) SetLights(now);
}

int16_t SimKeyboard::VkKeyScan(char32_t character) {
  return UsVkKeyScan(character);
}

uint8_t SimKeyboard::ScanCodeOf(uint8_t virtual_key) {
  return UsScanCodeOf(virtual_key);
}

uint8_t SimKeyboard::VirtualKeyOf(uint8_t scan_code) {
  return UsVirtualKeyOf(scan_code);
}

void SimKeyboard::Deliver(const KeyEvent& event) {
  uint8_t& byte = state_[event.virtual_key];
  bool& pressed = pressed_[event.virtual_key];
  // A release counts as coming from a down key even if no press was seen; a press does so only as
  // a repeat.
  const bool was_down = event.release || pressed;
  uint32_t info =
      key_info::Make(event.scan_code, event.extended, event.release, was_down);
  // Read before the state moves, so Alt's own press lacks the flag and its release carries it.
  if (state_[vk::kMenu] & kKeyDown) info |= key_info::kAltDown;
  // A key the hook takes returns before state_ and pressed_ are touched, so a captured Caps Lock
  // leaves its light as it was.
  if (hook_ != nullptr && hook_->OnKeyEvent(event.virtual_key, info)) {
    trace_.Record(kKeyboardFamily, CapturedKeyForTrace(event));
    return;
  }
  const KeyLights before = Lights();
  if (event.release) {
    byte &= static_cast<uint8_t>(~kKeyDown);
  } else {
    // Tests pressed_ and not the down bit, because PressAnswer and SetKeyboardState can set that
    // bit without an event.
    if (!pressed) byte ^= kKeyToggled;
    byte |= kKeyDown;
  }
  pressed = !event.release;
  desktop_.RecordKey(KeyEventForTrace(event));
  RecordLightsIfChanged(before);
}

// Bypasses Deliver: the hook is not asked and the key state stays as it is.
bool SimKeyboard::TypeCharacter(char32_t character) {
  if (!IsEnterable(character)) return false;
  desktop_.RecordKey(UnicodeEntryForTrace(character));
  return true;
}

void SimKeyboard::SetKeyboardState(const KeyStateArray& state) {
  const KeyLights before = Lights();
  state_ = state;
  RecordLightsIfChanged(before);
}

bool SimKeyboard::EnableHardwareInput(bool enable) {
  bool previous = input_enabled_;
  input_enabled_ = enable;
  if (enable != previous) {
    trace_.Record(kKeyboardFamily, HardwareInputForTrace(enable));
  }
  return previous;
}

bool SimKeyboard::SetKeyHook(KeyHook* hook) {
  // Compares only whether a hook is set, so replacing one hook with another adds no record.
  if ((hook != nullptr) != (hook_ != nullptr)) {
    trace_.Record(kKeyboardFamily, CaptureForTrace(hook != nullptr));
  }
  hook_ = hook;
  return true;
}

bool SimKeyboard::WaitForKeyEvents() {
  std::optional<std::string> line = NextAnswer();
  if (!line) {
    Warn("no answer for this key wait; it ends without a key");
    return false;
  }
  // An unusable line is used up and the wait still returns true; false is kept for having no line
  // at all.
  if (!PressAnswer(*line)) {
    Warn("answer \"" + *line + "\" names no key; it is skipped");
  }
  return true;
}

std::string SimKeyboard::GetKeyNameText(uint32_t key_info) {
  return UsKeyName(key_info);
}

std::string SimKeyboard::ToAscii(uint8_t virtual_key, uint32_t /*key_info*/,
                                 const KeyStateArray& state) {
  return UsToAscii(virtual_key, state);
}

bool SimKeyboard::PressAnswer(std::string_view line) {
  DecodedChar first = line.empty() ? DecodedChar{} : DecodeUtf8(line, 0);
  // Holds only if one character fills the whole line: "F" is a character, while "F1" goes on to
  // the name search.
  if (!line.empty() && first.valid && first.length == line.size()) {
    int16_t answer = UsVkKeyScan(first.code_point);
    if (answer == kNoKey) return false;
    // The low byte is the key and the high byte its modifiers: 0x141 for 'A' gives key 0x41 and
    // modifiers 1.
    const uint8_t key = static_cast<uint8_t>(answer & 0xFF);
    const int modifiers = answer >> 8;
    const KeyStateArray kept = state_;
    // Sets the down bit directly, without Deliver, so the hook and the trace see no separate
    // modifier event.
    auto hold = [&](int needs, uint8_t modifier) {
      if (modifiers & needs) state_[modifier] |= kKeyDown;
    };
    hold(kNeedsShift, vk::kShift);
    hold(kNeedsCtrl, vk::kControl);
    hold(kNeedsAlt, vk::kMenu);
    PressAndRelease(key, UsScanCodeOf(key), false);
    // Puts back just the modifiers; restoring the whole array would also undo the toggle that the
    // pressed key made.
    for (uint8_t modifier : {vk::kShift, vk::kControl, vk::kMenu}) {
      state_[modifier] = kept[modifier];
    }
    return true;
  }
  NamedKey named;
  if (!FindUsKeyByName(line, Lights().num, &named)) return false;
  PressAndRelease(named.virtual_key, named.scan_code, named.extended);
  return true;
}

void SimKeyboard::PressAndRelease(uint8_t virtual_key, uint8_t scan_code,
                                  bool extended) {
  Deliver({virtual_key, scan_code, extended, false});
  Deliver({virtual_key, scan_code, extended, true});
}

std::optional<std::string> SimKeyboard::NextAnswer() {
  if (source_.answers != nullptr) {
    if (std::optional<std::string> line = source_.answers->Take()) return line;
  }
  if (source_.terminal_in == nullptr) return std::nullopt;
  if (source_.err != nullptr) *source_.err << kTerminalPrompt << std::flush;
  std::string line;
  if (!std::getline(*source_.terminal_in, line)) {
    // The prompt left the cursor in mid-line, so this makes the warning that follows start on its
    // own line.
    if (source_.err != nullptr) *source_.err << '\n';
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void SimKeyboard::Warn(std::string_view what) {
  if (source_.err != nullptr) {
    *source_.err << "brisquel: warning: " << what << '\n';
  }
}

}  // namespace brisquel
