// The X11 desktop: the windows a script creates and draws into.
#include <X11/Xlib.h>

#include "host/bitmap_info.h"
#include "host/trace_records.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_script_windows.h"

namespace brisquel {

// An owner handle that resolves to 0 or to the root does not make creation fail: the window is
// then created with 0 as its owner, and the trace line is built from that same 0.
WindowHandle X11Desktop::CreateScriptWindow(const Rect& rect,
                                            WindowHandle owner) {
  ::Window owner_window = owner == 0 ? 0 : Live(owner);
  if (owner_window == x_.root()) owner_window = 0;
  ::Window window = script_windows_->Create(rect, owner_window);
  if (window == 0) return 0;
  WindowHandle handle = handles_.HandleOf(window);
  // Without a handle the script could never name the window, so the X window just made is
  // destroyed again before 0 is returned.
  if (handle == 0) {
    script_windows_->Destroy(window);
    return 0;
  }
  // Followed, so that its owner's end and its own are heard.
  windows_.Follow(window);
  if (owner_window != 0) windows_.Follow(owner_window);
  hidden_.insert(window);  // created hidden, found all the same
  Record("create " + std::to_string(handle) + " " + RectForTrace(rect) +
         " owner=" + std::to_string(handles_.Find(owner_window)));
  return handle;
}

// Serves both DestroyWindow and PostClose; verb only changes the first word of the trace line. The
// active window and the owner are read before Destroy, while the window still exists to be asked
// about.
bool X11Desktop::DestroyScriptWindow(WindowHandle handle, const char* verb) {
  ::Window window = Live(handle);
  if (window == 0 || !script_windows_->Owns(window)) return false;
  ::Window active = ActiveXWindow();
  ::Window owner = script_windows_->OwnerOf(window);
  Record(verb + (" " + std::to_string(handle)));
  bool active_gone = false;
  // Destroy returns the windows that went, which can include others than the one named; those get
  // a "destroy" line of their own. Each handle is looked up for the trace before Forget drops it,
  // and every cache that may hold the id is cleared in the same pass.
  for (::Window gone : script_windows_->Destroy(window)) {
    if (gone != window) {
      Record("destroy " + std::to_string(handles_.Find(gone)));
    }
    active_gone = active_gone || gone == active;
    windows_.Destroyed(gone);
    hidden_.erase(gone);
    if (active_icon_ == gone) active_icon_ = 0;
    handles_.Forget(gone);
  }
  // As when the active window is hidden; the window manager's own choice
  // may differ.
  if (active_gone) ActivateNext(window, owner);
  return true;
}

bool X11Desktop::DestroyWindow(WindowHandle handle) {
  return DestroyScriptWindow(handle, "destroy");
}

bool X11Desktop::DrawText(WindowHandle handle, int x, int y,
                          std::string_view text) {
  ::Window window = Live(handle);
  if (window == 0 || !script_windows_->DrawText(window, x, y, text)) {
    return false;
  }
  Record("text " + std::to_string(handle) + " " + std::to_string(x) + "," +
         std::to_string(y) + " " + QuoteForTrace(text));
  return true;
}

bool X11Desktop::FillWindow(WindowHandle handle, Rgb colour) {
  ::Window window = Live(handle);
  if (window == 0 || !script_windows_->Fill(window, colour)) return false;
  Record("paint " + std::to_string(handle) + " rgb(" +
         std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue) + ")");
  return true;
}

bool X11Desktop::DrawBitmap(WindowHandle handle, int x, int y,
                            std::string_view bmp_file) {
  ::Window window = Live(handle);
  if (window == 0 || !script_windows_->DrawBitmap(window, x, y, bmp_file)) {
    return false;
  }
  BitmapInfo info;
  // The drawing has already succeeded here, so a header that yields no size only costs the trace
  // line; the result stays true.
  if (ReadBitmapInfo(bmp_file, &info)) {
    Record("bitmap " + std::to_string(handle) + " " + std::to_string(x) + "," +
           std::to_string(y) + " " + std::to_string(info.width) + "x" +
           std::to_string(info.height));
  }
  return true;
}

}  // namespace brisquel
