// The built-in desktop's mouse: a pointer on the screen that relative moves
// carry without acceleration, and buttons that are only recorded.
#ifndef BRISQUEL_HOST_SIM_SIM_MOUSE_H_
#define BRISQUEL_HOST_SIM_SIM_MOUSE_H_

#include <cstdint>

#include "host/desktop.h"
#include "host/mouse.h"
#include "host/trace.h"

namespace brisquel {

class SimMouse final : public Mouse {
 public:
  // The pointer starts in the middle of `desktop`'s screen. Keeps references
  // to `trace` and `desktop`, which must outlive it.
  SimMouse(Trace& trace, Desktop& desktop);

  Point CursorPos() override;
  // Records "mouse move +dx,+dy at x,y", "mouse left down at x,y" (one
  // record per event, its parts joined by ", "); the pointer stops at the
  // screen's edges.
  void SendEvent(uint16_t flags, int16_t dx, int16_t dy) override;
  // Places the pointer without an event (set-up; not recorded).
  void SetPosition(Point position);

 private:
  Trace& trace_;
  Desktop& desktop_;
  bool placed_ = false;
  Point position_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_MOUSE_H_
