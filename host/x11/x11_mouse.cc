// Mouse events through XTest.
#include "host/x11/x11_mouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>

#include "host/input_records.h"

namespace brisquel {
namespace {

struct ButtonFlag {
  uint16_t flag;
  unsigned int button;
  bool press;
};

// Rows are walked in order, each press before its release, so flags holding both kLeftDown and
// kLeftUp make a click.
constexpr std::array<ButtonFlag, 6> kButtonFlags = {{
    {mouse_flag::kLeftDown, 1, true},
    {mouse_flag::kLeftUp, 1, false},
    {mouse_flag::kRightDown, 3, true},
    {mouse_flag::kRightUp, 3, false},
    {mouse_flag::kMiddleDown, 2, true},
    {mouse_flag::kMiddleUp, 2, false},
}};

}  // namespace

X11Mouse::X11Mouse(X11Connection& connection, Trace* trace)
    : x_(connection), trace_(trace) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // Asked once here; SendEvent relies on the answer and sends no XTest request without the
  // extension.
  available_ = XTestQueryExtension(x_.display(), &event_base, &error_base,
                                   &major, &minor);
}

// A round trip to the server, so it also pushes out events still in Xlib's buffer. Only the
// root-relative pair is used; the call demands the other outputs.
Point X11Mouse::CursorPos() {
  Window root = None, child = None;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(x_.display(), x_.root(), &root, &child, &root_x, &root_y,
                &window_x, &window_y, &mask);
  return {root_x, root_y};
}

void X11Mouse::SendEvent(uint16_t flags, int16_t dx, int16_t dy) {
  if (!available_) return;
  Display* d = x_.display();
  // The move goes first, so that buttons in the same event act at the new place: dx 5 with
  // kLeftDown moves by 5, then presses there.
  if (flags & mouse_flag::kMove) {
    XTestFakeRelativeMotionEvent(d, dx, dy, CurrentTime);
  }
  for (const ButtonFlag& button : kButtonFlags) {
    if (flags & button.flag) {
      XTestFakeButtonEvent(d, button.button, button.press, CurrentTime);
    }
  }
  // A round trip, so that the pointer has moved before the next
  // CursorPos() or the next event; the record says where it went.
  if (trace_ != nullptr) {
    trace_->Record(kMouseFamily,
                   MouseEventForTrace(flags, dx, dy, CursorPos()));
  } else {
    XSync(d, False);
  }
}

}  // namespace brisquel
