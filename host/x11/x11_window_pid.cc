// _NET_WM_PID of a window.
#include "host/x11/x11_window_pid.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace brisquel {

long X11WindowPid(X11Connection& x, unsigned long window) {
  if (window == 0) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  X11ErrorTrap trap(x.display());
  // Offset and length count 32-bit units, so 0 and 1 ask for just the first item.
  int status = XGetWindowProperty(x.display(), window, x.Intern("_NET_WM_PID"),
                                  0, 1, False, XA_CARDINAL, &type, &format,
                                  &count, &after, &data);
  long pid = 0;
  // Success alone proves little: a missing property also gives it, with type None, and one of
  // another type comes back with no items. Such cases leave the pid at 0.
  if (status == Success && trap.Result() == X11Result::kOk &&
      type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr) {
    // Xlib hands 32-bit items back as longs.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace brisquel
