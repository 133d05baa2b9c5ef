// The process that owns an X window, as the program itself declares it
// (_NET_WM_PID, which every current toolkit sets on its top-level windows).
#ifndef BRISQUEL_HOST_X11_X11_WINDOW_PID_H_
#define BRISQUEL_HOST_X11_X11_WINDOW_PID_H_

#include "host/x11/x11_connection.h"

namespace brisquel {

// 0 when the window is gone or does not say.
long X11WindowPid(X11Connection& x, unsigned long window);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_WINDOW_PID_H_
