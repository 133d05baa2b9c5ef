// The mouse on X11: events injected through the XTest extension, the
// pointer's position asked of the server. Relative moves go through the
// server's pointer handling like a real mouse's.
//
// Single-threaded. The connection must outlive the mouse.
#ifndef BRISQUEL_HOST_X11_X11_MOUSE_H_
#define BRISQUEL_HOST_X11_X11_MOUSE_H_

#include <cstdint>

#include "host/mouse.h"
#include "host/trace.h"
#include "host/x11/x11_connection.h"

namespace brisquel {

class X11Mouse final : public Mouse {
 public:
  // Each event is recorded in `trace` (when given) as on the built-in
  // desktop, with where the pointer is after it.
  explicit X11Mouse(X11Connection& connection, Trace* trace = nullptr);

  Point CursorPos() override;
  // Left, middle and right are X buttons 1, 2 and 3. Does nothing when the
  // server has no XTest.
  void SendEvent(uint16_t flags, int16_t dx, int16_t dy) override;
  bool available() const { return available_; }

 private:
  X11Connection& x_;
  Trace* trace_;
  bool available_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_MOUSE_H_
