// SENDKEYS and SEND, the key-text syntax, and the light commands.
#include "commands/system/key_commands.h"

#include <array>
#include <cstddef>

#include "base/utf8_codec.h"
#include "commands/system/key_names.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The right Shift sits 12 scan codes above the left one on a PC keyboard.
constexpr uint8_t kRightShiftDistance = 12;
// In an event list, this entry marks the scan code after it as extended.
constexpr uint8_t kExtendedMark = 0;

// The modifiers that one step of a key text asks for.
struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool right_alt = false;
  bool right_ctrl = false;
  bool right_shift = false;
  bool extended = false;  // a /E not yet taken by a modifier
};

// The presses or releases of one key: scan codes, each extended one after
// a kExtendedMark. All six modifiers and an extended key take ten entries.
class EventList {
 public:
  void Add(uint8_t scan_code) { entries_[size_++] = scan_code; }
  void AddExtended(uint8_t scan_code) {
    Add(kExtendedMark);
    Add(scan_code);
  }
  const uint8_t* begin() const { return entries_.data(); }
  const uint8_t* end() const { return entries_.data() + size_; }

 private:
  std::array<uint8_t, 16> entries_{};
  size_t size_ = 0;
};

// The modifier prefixes: the left-hand key, or the right-hand one after /E.
struct Prefix {
  char letter;  // upper case
  bool Modifiers::*left;
  bool Modifiers::*right;
  uint8_t key;
};

constexpr std::array<Prefix, 3> kPrefixes = {{
    {'A', &Modifiers::alt, &Modifiers::right_alt, vk::kMenu},
    {'C', &Modifiers::ctrl, &Modifiers::right_ctrl, vk::kControl},
    {'S', &Modifiers::shift, &Modifiers::right_shift, vk::kShift},
}};

bool IsControlCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

class KeySender {
 public:
  KeySender(Keyboard& keyboard, Desktop& desktop)
      : keyboard_(keyboard),
        desktop_(desktop),
        alt_scan_(keyboard.ScanCodeOf(vk::kMenu)),
        ctrl_scan_(keyboard.ScanCodeOf(vk::kControl)),
        shift_scan_(keyboard.ScanCodeOf(vk::kShift)),
        state_(keyboard.GetKeyboardState()) {
    ClearModifiers(state_);
  }

  void Send(std::string_view text) {
    text_ = text;
    pos_ = 0;
    while (pos_ < text_.size()) Step();
    KeyStateArray state = keyboard_.GetKeyboardState();
    ClearModifiers(state);
    keyboard_.SetKeyboardState(state);
  }

 private:
  static void ClearModifiers(KeyStateArray& state) {
    state[vk::kMenu] = 0;
    state[vk::kShift] = 0;
    state[vk::kControl] = 0;
  }

  // At the end of the text the key is the terminating NUL, which types
  // nothing.
  char CharAt(size_t pos) const {
    return pos < text_.size() ? text_[pos] : '\0';
  }

  // Prefixes, then one key.
  void Step() {
    Modifiers modifiers;
    while (CharAt(pos_) == '/') {
      if (!TakePrefix(CharAt(pos_ + 1), modifiers)) {
        ++pos_;  // the character after the slash is typed as it is
        SendCharacter(modifiers);
        return;
      }
      pos_ += 2;
    }
    if (CharAt(pos_) == '{') {
      SendNamedKey(modifiers);
    } else {
      SendCharacter(modifiers);
    }
  }

  bool TakePrefix(char letter, Modifiers& modifiers) {
    if (letter == 'E' || letter == 'e') {
      modifiers.extended = true;
      return true;
    }
    for (const Prefix& prefix : kPrefixes) {
      if (letter != prefix.letter && letter != prefix.letter + 32) continue;
      modifiers.*(modifiers.extended ? prefix.right : prefix.left) = true;
      modifiers.extended = false;
      state_[prefix.key] |= kKeyDown;
      return true;
    }
    return false;
  }

  void SendNamedKey(Modifiers& modifiers) {
    size_t start = text_.find_first_not_of(' ', pos_ + 1);
    if (start == std::string_view::npos) start = text_.size();
    uint8_t key = LookUpKeyName(text_.substr(start));
    size_t close = text_.find('}', start);
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
    SendKey(key, modifiers);
  }

  void SendCharacter(Modifiers& modifiers) {
    char32_t character = 0;
    if (pos_ < text_.size()) {
      DecodedChar decoded = DecodeUtf8(text_, pos_);
      character = decoded.code_point;
      pos_ += decoded.length;
    }
    int16_t answer = keyboard_.VkKeyScan(character);
    if (answer == kNoKey) {
      EnterCharacter(character, modifiers);
      return;
    }
    const int needs = answer >> 8;
    if (needs & kNeedsAlt) AddModifier(modifiers.alt, vk::kMenu);
    if (needs & kNeedsCtrl) AddModifier(modifiers.ctrl, vk::kControl);
    if (needs & kNeedsShift) AddModifier(modifiers.shift, vk::kShift);
    SendKey(static_cast<uint8_t>(answer & 0xFF), modifiers);
  }

  void AddModifier(bool& flag, uint8_t key) {
    flag = true;
    state_[key] |= kKeyDown;
  }

  // A key that no scan code reaches is skipped; the modifiers marked for it
  // stay in the key state until the next release pass.
  void SendKey(uint8_t virtual_key, const Modifiers& modifiers) {
    uint8_t scan = keyboard_.ScanCodeOf(virtual_key);
    if (scan == 0) return;
    EventList presses;
    AddModifiers(modifiers, presses);
    AddKey(scan, modifiers, presses);
    keyboard_.SetKeyboardState(state_);
    SendEvents(presses, false);
    EventList releases;
    AddKey(scan, modifiers, releases);
    AddModifiers(modifiers, releases);
    ReleasePass(releases);
  }

  // Modifiers wrapped around a character entered without a key. Control
  // characters (the NUL after a final prefix among them) type nothing.
  void EnterCharacter(char32_t character, const Modifiers& modifiers) {
    if (IsControlCharacter(character)) return;
    EventList presses;
    AddModifiers(modifiers, presses);
    keyboard_.SetKeyboardState(state_);
    SendEvents(presses, false);
    keyboard_.TypeCharacter(character);
    desktop_.Poll();
    ReleasePass(presses);
  }

  // The modifiers go up in the order they went down, not in reverse.
  void AddModifiers(const Modifiers& modifiers, EventList& list) const {
    // A modifier without a scan code is left out: its 0 would read as the
    // extended mark.
    auto add = [&](bool wanted, uint8_t scan, bool extended) {
      if (!wanted || scan == 0) return;
      extended ? list.AddExtended(scan) : list.Add(scan);
    };
    add(modifiers.alt, alt_scan_, false);
    add(modifiers.ctrl, ctrl_scan_, false);
    add(modifiers.shift, shift_scan_, false);
    add(modifiers.right_alt, alt_scan_, true);
    add(modifiers.right_ctrl, ctrl_scan_, true);
    add(modifiers.right_shift && shift_scan_ != 0,
        static_cast<uint8_t>(shift_scan_ + kRightShiftDistance), false);
  }

  void AddKey(uint8_t scan, const Modifiers& modifiers, EventList& list) const {
    if (modifiers.extended && scan == shift_scan_) {
      list.Add(static_cast<uint8_t>(shift_scan_ + kRightShiftDistance));
    } else if (modifiers.extended) {
      list.AddExtended(scan);
    } else {
      list.Add(scan);
    }
  }

  void ReleasePass(const EventList& releases) {
    state_ = keyboard_.GetKeyboardState();
    ClearModifiers(state_);
    keyboard_.SetKeyboardState(state_);
    SendEvents(releases, true);
  }

  void SendEvents(const EventList& list, bool release) {
    bool extended = false;
    for (uint8_t scan : list) {
      if (scan == kExtendedMark) {
        extended = true;
        continue;
      }
      keyboard_.SendKeyEvent(
          {keyboard_.VirtualKeyOf(scan), scan, extended, release});
      desktop_.Poll();
      extended = false;
    }
  }

  Keyboard& keyboard_;
  Desktop& desktop_;
  const uint8_t alt_scan_;
  const uint8_t ctrl_scan_;
  const uint8_t shift_scan_;
  KeyStateArray state_;
  std::string_view text_;
  size_t pos_ = 0;
};

// The light a word chooses by its first character, 0 for none.
uint8_t LightOfWord(std::string_view word) {
  switch (word.front()) {
    case 'N':
    case 'n': return vk::kNumLock;
    case 'C':
    case 'c': return vk::kCapital;
    case 'S':
    case 's': return vk::kScroll;
    default: return 0;
  }
}

}  // namespace

void SendKeyText(Keyboard& keyboard, Desktop& desktop, std::string_view text) {
  keyboard.PrepareToType(text);
  KeySender(keyboard, desktop).Send(text);
}

void SetLightState(Keyboard& keyboard, LightVariant command, uint8_t light) {
  bool kept = keyboard.EnableHardwareInput(false);
  KeyStateArray state = keyboard.GetKeyboardState();
  switch (command) {
    case LightVariant::kKeyOn: state[light] = 1; break;
    case LightVariant::kKeyOff: state[light] = 0; break;
    case LightVariant::kToggle:
      state[light] = (state[light] & kKeyToggled) ? 0 : 1;
      break;
    default: break;
  }
  keyboard.SetKeyboardState(state);
  keyboard.EnableHardwareInput(kept);
}

ResultCode SendKeysHandler(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString)) return kInvalidParameter;
  std::string_view text = machine.atoms.Name(statement.Atom(0));
  if (text.empty()) return kEmptyString;
  SendKeyText(machine.host.keyboard, machine.host.desktop, text);
  return kSuccess;
}

ResultCode LightHandler(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString) &&
      !statement.Is(0, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  std::string_view word = machine.atoms.Name(statement.Atom(0));
  if (word.empty()) return kInternalFailure;
  uint8_t light = LightOfWord(word);
  if (light == 0) return kInvalidKeyOption;
  SetLightState(machine.host.keyboard, statement.As<LightVariant>(), light);
  return kSuccess;
}

}  // namespace brisquel
