// The 16-bit window handles scripts see, each standing for one X window.
// A handle is never given to another window within a run, even after its
// window is gone, so a stale handle names nothing rather than a stranger.
#ifndef BRISQUEL_HOST_X11_X11_HANDLE_TABLE_H_
#define BRISQUEL_HOST_X11_X11_HANDLE_TABLE_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/desktop.h"

namespace brisquel {

class X11HandleTable {
 public:
  using XWindowId = unsigned long;
  // Handles start at 256, as on the built-in desktop, so that small numbers
  // in scripts are never mistaken for windows.
  static constexpr WindowHandle kFirst = 256;

  // The window's handle, given out now if it has none; 0 for window 0 or
  // when all handles are used.
  WindowHandle HandleOf(XWindowId window);
  // The window's handle, 0 when it has none (none is given out here).
  WindowHandle Find(XWindowId window) const;
  // 0 when the handle was never given out or its window is forgotten.
  XWindowId WindowOf(WindowHandle handle) const;
  // The window is gone: its handle stays used but names nothing, and a
  // new window with the same X id gets a new handle.
  void Forget(XWindowId window);

 private:
  std::unordered_map<XWindowId, WindowHandle> handles_;
  std::vector<XWindowId> windows_;  // index: handle - kFirst
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_HANDLE_TABLE_H_
