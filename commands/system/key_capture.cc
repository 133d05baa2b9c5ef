// GETKEY and GETCHAR with their hook procedures.
#include "commands/system/key_capture.h"

#include <string_view>

#include "base/text.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The name buffer holds 128 characters with the terminator.
constexpr size_t kMaxKeyNameBytes = 127;

bool IsStringTarget(const Statement& statement) {
  uint16_t type = statement.argVarType[0];
  return type == var_type::kString || type == var_type::kStringElement;
}

ResultCode CheckTarget(const Statement& statement) {
  // Must come first: the type of argument 0 means something only when there is one.
  if (statement.argCount < 1) return kMissingParameter;
  return IsStringTarget(statement) ? kSuccess : kInvalidParameter;
}

void StoreResult(Machine& machine, const Statement& statement,
                 std::string_view text) {
  // The store's own failure is not reported, as for the other waits.
  machine.vars.StoreStringResult(statement.argVarType[0],
                                 statement.argVarIndex[0], text);
}

}  // namespace

bool KeyNameHook::OnKeyEvent(uint8_t /*virtual_key*/, uint32_t key_info) {
  // Releases are ignored, so letting go of a key that was down before the wait does not end it. A
  // further press before the wait ends replaces the one kept.
  if (!(key_info & key_info::kReleased)) {
    key_info_ = key_info;
    Arrive();
  }
  return true;
}

bool CharacterHook::OnKeyEvent(uint8_t virtual_key, uint32_t key_info) {
  // These keys are sorted out before the release test, so their presses and releases are answered
  // alike and never end the wait.
  switch (virtual_key) {
    case vk::kMenu: return true;
    case vk::kCapital:
    case vk::kNumLock:
    case vk::kControl:
    case vk::kShift: return false;
    default: break;
  }
  if (key_info & key_info::kReleased) return true;
  if (virtual_key >= 'A' && virtual_key <= 0x5B) {
    bool shift = keyboard_.GetKeyboardState()[vk::kShift] & kKeyDown;
    // Shift alone picks the case; Caps Lock plays no part. 'A' is 65, and 65 + 32 = 97 is 'a'.
    text_ = std::string(
        1, static_cast<char>(shift ? virtual_key : virtual_key + 32));
    Arrive();
    return true;
  }
  std::string typed =
      keyboard_.ToAscii(virtual_key, key_info, keyboard_.GetKeyboardState());
  // A key that types nothing leaves the wait running.
  if (!typed.empty()) {
    text_ = std::move(typed);
    Arrive();
  }
  return true;
}

CaptureEnd WaitForKey(Keyboard& keyboard, Desktop& desktop, WaitingHook& hook) {
  if (!keyboard.SetKeyHook(&hook)) return CaptureEnd::kNoCapture;
  bool keys_may_come = true;
  // Ends on an arrival or when no further keys can come. The desktop is polled after each wait,
  // the last one included.
  while (!hook.arrived() && keys_may_come) {
    keys_may_come = keyboard.WaitForKeyEvents();
    desktop.Poll();
  }
  // The hook is a local of the caller, so the keyboard must let go of it before this returns.
  keyboard.SetKeyHook(nullptr);
  return hook.arrived() ? CaptureEnd::kArrived : CaptureEnd::kNoMoreKeys;
}

ResultCode GetKeyHandler(Machine& machine, Statement& statement) {
  // Checked before the hook is set, so a bad target does not cost the user a key press.
  if (ResultCode checked = CheckTarget(statement); checked != kSuccess) {
    return checked;
  }
  Keyboard& keyboard = machine.host.keyboard;
  KeyNameHook hook;
  CaptureEnd end = WaitForKey(keyboard, machine.host.desktop, hook);
  if (end == CaptureEnd::kNoCapture) return kCommandFailed;
  std::string name;
  // When the keys run out first, the name stays empty and is stored as such, with success.
  if (end == CaptureEnd::kArrived) {
    name = keyboard.GetKeyNameText(hook.key_info());
  }
  StoreResult(machine, statement, CutUtf8(name, kMaxKeyNameBytes));
  return kSuccess;
}

ResultCode GetCharHandler(Machine& machine, Statement& statement) {
  if (ResultCode checked = CheckTarget(statement); checked != kSuccess) {
    return checked;
  }
  Keyboard& keyboard = machine.host.keyboard;
  CharacterHook hook(keyboard);
  CaptureEnd end = WaitForKey(keyboard, machine.host.desktop, hook);
  if (end == CaptureEnd::kNoCapture) return kCommandFailed;
  // Running out of keys is no error here either: whatever text the hook holds is stored.
  StoreResult(machine, statement, hook.text());
  return kSuccess;
}

}  // namespace brisquel
