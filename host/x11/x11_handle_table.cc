// The handle table of the X11 desktop.
#include "host/x11/x11_handle_table.h"

namespace brisquel {

WindowHandle X11HandleTable::HandleOf(XWindowId window) {
  if (window == 0) return 0;
  auto found = handles_.find(window);
  if (found != handles_.end()) return found->second;
  // The vector never shrinks, so its length numbers the next handle: the first window gets 256 +
  // 0, and the last handle, 0xFFFF, goes out when 65279 entries exist.
  size_t next = kFirst + windows_.size();
  if (next > 0xFFFF) return 0;
  WindowHandle handle = static_cast<WindowHandle>(next);
  windows_.push_back(window);
  handles_.emplace(window, handle);
  return handle;
}

WindowHandle X11HandleTable::Find(XWindowId window) const {
  auto found = handles_.find(window);
  return found == handles_.end() ? 0 : found->second;
}

X11HandleTable::XWindowId X11HandleTable::WindowOf(WindowHandle handle) const {
  if (handle < kFirst) return 0;
  size_t index = handle - kFirst;
  return index < windows_.size() ? windows_[index] : 0;
}

void X11HandleTable::Forget(XWindowId window) {
  auto found = handles_.find(window);
  if (found == handles_.end()) return;
  // The slot is zeroed, not erased: erasing would shift every later window to another handle and
  // shorten the length new handles are counted from.
  windows_[found->second - kFirst] = 0;
  handles_.erase(found);
}

}  // namespace brisquel
