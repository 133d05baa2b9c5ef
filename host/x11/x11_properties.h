// Reading and writing the ICCCM and EWMH properties of windows, and the
// client messages through which EWMH asks the window manager for changes.
// All reads answer "nothing" for a window that is gone.
#ifndef BRISQUEL_HOST_X11_X11_PROPERTIES_H_
#define BRISQUEL_HOST_X11_X11_PROPERTIES_H_

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "host/x11/x11_connection.h"

namespace brisquel {

// 32-bit items of a property (windows, atoms, cardinals); empty when the
// property is missing or of another format.
std::vector<unsigned long> ReadLongs(X11Connection& x, ::Window window,
                                     Atom property);
std::optional<unsigned long> ReadLong(X11Connection& x, ::Window window,
                                      Atom property);
// The bytes of an 8-bit property, and its type.
std::optional<std::string> ReadBytes(X11Connection& x, ::Window window,
                                     Atom property, Atom* type = nullptr);

// The title in UTF-8: _NET_WM_NAME, else WM_NAME (Latin-1 turned to UTF-8).
std::string ReadTitle(X11Connection& x, ::Window window);
// The class part of WM_CLASS.
std::string ReadClass(X11Connection& x, ::Window window);
// The ICCCM state (WithdrawnState, NormalState, IconicState); nothing when
// the window has no WM_STATE (not managed, or no window manager).
std::optional<long> ReadWmState(X11Connection& x, ::Window window);
bool HasNetWmState(X11Connection& x, ::Window window, const char* state);

// Sends an EWMH request about `window` to the root window.
void SendRootMessage(X11Connection& x, ::Window window, const char* type,
                     long l0, long l1 = 0, long l2 = 0, long l3 = 0,
                     long l4 = 0);
// _NET_WM_STATE add (1) or remove (0) of one or two states.
void ChangeNetWmState(X11Connection& x, ::Window window, bool add,
                      const char* first, const char* second = nullptr);
// For a withdrawn window, whose state the client sets itself.
void WriteNetWmState(X11Connection& x, ::Window window, bool add,
                     const char* first, const char* second = nullptr);

// The window manager's check window, 0 when no EWMH window manager runs.
::Window WindowManagerCheck(X11Connection& x);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_PROPERTIES_H_
