#include "host/sim/sim_mouse.h"

#include <algorithm>

#include "host/input_records.h"

namespace brisquel {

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
  if (flags & mouse_flag::kMove) {
    at.x = std::clamp(at.x + dx, 0, std::max(desktop_.ScreenWidth() - 1, 0));
    at.y = std::clamp(at.y + dy, 0, std::max(desktop_.ScreenHeight() - 1, 0));
    position_ = at;
  }
  trace_.Record(kMouseFamily, MouseEventForTrace(flags, dx, dy, at));
}

}  // namespace brisquel
