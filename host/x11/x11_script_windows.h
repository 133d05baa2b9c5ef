// The windows a script creates: plain X windows with a one-pixel border and
// no title bar, each with a backing pixmap that every drawing goes to
// first, so that what was drawn comes back after the window was covered.
#ifndef BRISQUEL_HOST_X11_X11_SCRIPT_WINDOWS_H_
#define BRISQUEL_HOST_X11_X11_SCRIPT_WINDOWS_H_

#include <X11/Xlib.h>

#include <map>
#include <string_view>
#include <vector>

#include "host/script_windows.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_script_text.h"

namespace brisquel {

class X11ScriptWindows final : private X11EventListener {
 public:
  // The connection must outlive this.
  explicit X11ScriptWindows(X11Connection& connection);
  ~X11ScriptWindows() override;
  X11ScriptWindows(const X11ScriptWindows&) = delete;
  X11ScriptWindows& operator=(const X11ScriptWindows&) = delete;

  // An unmapped window at the outer rectangle `rect`, owned by `owner` (0
  // for none): transient for it and kept out of task bars and pagers, as
  // an owned tool window is. 0 when it cannot be made.
  ::Window Create(const Rect& rect, ::Window owner);
  bool Owns(::Window window) const { return windows_.count(window) != 0; }
  // The window it was created for, 0 for none (or not one of ours).
  ::Window OwnerOf(::Window window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second.owner;
  }
  // Destroys the window and the script windows it owns; returns them all.
  std::vector<::Window> Destroy(::Window window);
  // `owner` is gone: destroys the script windows it owned (and theirs) and
  // returns them. The owner's DestroyNotify is the caller's to hear.
  std::vector<::Window> DestroyOwnedBy(::Window owner);

  bool DrawText(::Window window, int x, int y, std::string_view text);
  bool Fill(::Window window, Rgb colour);
  // False when `bmp_file` cannot be decoded.
  bool DrawBitmap(::Window window, int x, int y, std::string_view bmp_file);

 private:
  struct Backing {
    Pixmap pixmap = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    ::Window owner = 0;
  };

  void HandleEvent(const XEvent& event) override;
  void Show(::Window window, const Backing& backing);
  void Free(::Window window);
  // Where drawing may go: inside the border.
  static XRectangle ClientArea(const Backing& backing);
  unsigned long PixelOf(Rgb colour);

  X11Connection& x_;
  X11ScriptText text_;
  std::map<::Window, Backing> windows_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_SCRIPT_WINDOWS_H_
