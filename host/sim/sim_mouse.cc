#include "host/sim/sim_mouse.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace brisquel {

namespace {

struct ButtonFlag {
  uint16_t flag;
  std::string_view word;
};

constexpr std::array<ButtonFlag, 6> kButtonFlags = {{
    {mouse_flag::kLeftDown, "left down"},
    {mouse_flag::kLeftUp, "left up"},
    {mouse_flag::kRightDown, "right down"},
    {mouse_flag::kRightUp, "right up"},
    {mouse_flag::kMiddleDown, "middle down"},
    {mouse_flag::kMiddleUp, "middle up"},
}};

std::string Signed(int value) {
  return (value < 0 ? "" : "+") + std::to_string(value);
}

}  // namespace

SimMouse::SimMouse(Trace& trace, Desktop& desktop)
    : trace_(trace), desktop_(desktop) {}

// The screen size is known only once the desktop has its fixture, so the
// middle is taken at first use.
Point SimMouse::CursorPos() {
  if (!placed_) {
    SetPosition({desktop_.ScreenWidth() / 2, desktop_.ScreenHeight() / 2});
  }
  return position_;
}

void SimMouse::SetPosition(Point position) {
  position_ = position;
  placed_ = true;
}

void SimMouse::SendEvent(uint16_t flags, int16_t dx, int16_t dy) {
  Point at = CursorPos();
  std::string parts;
  if (flags & mouse_flag::kMove) {
    at.x = std::clamp(at.x + dx, 0, std::max(desktop_.ScreenWidth() - 1, 0));
    at.y = std::clamp(at.y + dy, 0, std::max(desktop_.ScreenHeight() - 1, 0));
    position_ = at;
    parts = "move " + Signed(dx) + "," + Signed(dy);
  }
  for (const ButtonFlag& button : kButtonFlags) {
    if (!(flags & button.flag)) continue;
    if (!parts.empty()) parts += ", ";
    parts += button.word;
  }
  if (parts.empty()) parts = "none";
  trace_.Record("mouse", parts + " at " + std::to_string(at.x) + "," +
                             std::to_string(at.y));
}

}  // namespace brisquel
