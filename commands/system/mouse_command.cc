// MOUSE and its words.
#include "commands/system/mouse_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/text.h"
#include "host/mouse.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

struct ButtonWord {
  std::string_view word;
  uint16_t down_flag;
};

constexpr std::array<ButtonWord, 3> kButtons = {{
    {"LEFT", mouse_flag::kLeftDown},
    {"RIGHT", mouse_flag::kRightDown},
    {"MIDDLE", mouse_flag::kMiddleDown},
}};

// The events an action sends; UP starts from the button's up flag.
struct ActionWord {
  std::string_view word;
  bool starts_up;
  int events;
};

constexpr std::array<ActionWord, 4> kActions = {{
    {"UP", true, 1},
    {"DOWN", false, 1},
    {"CLICK", false, 2},
    {"DCLICK", false, 4},
}};

// The integer at the start of a profile value, as profile integers are
// read: digits after optional spaces, 0 when there are none or the value
// is negative, at most 32767.
int ProfileInt(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  long value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return text.front() == '-' ? 0 : std::numeric_limits<int16_t>::max();
  }
  if (error != std::errc() || value < 0) return 0;
  return static_cast<int>(std::min<long>(value, 32767));
}

int MouseSpeed(ProfileService& profiles) {
  return ProfileInt(profiles.GetString("", "windows", "MouseSpeed", "0"));
}

// Truncated toward zero; the event carries 16 bits, so a movement beyond
// them stops at their limit rather than wrapping round to the other side.
int16_t Step(int32_t target, int32_t from, int32_t divisor) {
  int32_t step = (target - from) / divisor;
  return static_cast<int16_t>(
      std::clamp<int32_t>(step, std::numeric_limits<int16_t>::min(),
                          std::numeric_limits<int16_t>::max()));
}

// A press is followed by its release (twice the flag), a release by the
// next press.
void SendEvents(Machine& machine, uint16_t flags, int16_t dx, int16_t dy,
                int count) {
  for (int i = 0; i < count; ++i) {
    machine.host.mouse.SendEvent(flags, dx, dy);
    machine.host.desktop.Poll();
    flags = i % 2 == 0 ? flags * 2 : flags / 2;
  }
}

ResultCode Move(Machine& machine, const Statement& statement) {
  if (statement.argCount < 3) return kMissingParameter;
  if (!statement.Is(1, ArgumentKind::kShortNumber) ||
      !statement.Is(2, ArgumentKind::kShortNumber)) {
    return kInvalidParameter;
  }
  Point from = machine.host.mouse.CursorPos();
  int speed = MouseSpeed(machine.host.profiles);
  int32_t divisor = speed == 0 ? 1 : 2 * speed;
  SendEvents(machine, mouse_flag::kMove,
             Step(statement.argValue[1], from.x, divisor),
             Step(statement.argValue[2], from.y, divisor), 1);
  return kSuccess;
}

ResultCode Button(Machine& machine, const Statement& statement,
                  std::string_view button_word) {
  const ButtonWord* button = nullptr;
  for (const ButtonWord& candidate : kButtons) {
    if (EqualsIgnoreCase(button_word, candidate.word)) button = &candidate;
  }
  if (button == nullptr || !statement.Is(1, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  std::string_view action_word = machine.atoms.Name(statement.Atom(1));
  for (const ActionWord& action : kActions) {
    if (!EqualsIgnoreCase(action_word, action.word)) continue;
    uint16_t flags =
        action.starts_up ? button->down_flag * 2 : button->down_flag;
    SendEvents(machine, flags, 0, 0, action.events);
    return kSuccess;
  }
  return kInvalidParameter;
}

}  // namespace

ResultCode MouseHandler(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kBareWord)) return kInvalidParameter;
  std::string_view word = machine.atoms.Name(statement.Atom(0));
  if (EqualsIgnoreCase(word, "MOVE")) return Move(machine, statement);
  return Button(machine, statement, word);
}

}  // namespace brisquel
