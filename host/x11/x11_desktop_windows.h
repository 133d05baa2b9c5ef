// What the desktop knows of the top-level windows between requests: the
// stacking of the root's children, the window manager's client list and the
// title of every window it follows, all kept up to date from the events the
// server sends. A lookup by title then asks the server nothing.
//
// Following a window means selecting its structure and property events, so
// that its destruction and every change of its title are heard. Every client
// is followed, and so is every window whose title is asked for.
//
// Single-threaded, as the connection; the connection must outlive this.
#ifndef BRISQUEL_HOST_X11_X11_DESKTOP_WINDOWS_H_
#define BRISQUEL_HOST_X11_X11_DESKTOP_WINDOWS_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/x11/x11_connection.h"

namespace brisquel {

class X11DesktopWindows {
 public:
  // `window_manager`: whether an EWMH window manager runs. Its client list
  // then says which windows are clients; without one, the mapped children
  // of the root are.
  X11DesktopWindows(X11Connection& x, bool window_manager);
  X11DesktopWindows(const X11DesktopWindows&) = delete;
  X11DesktopWindows& operator=(const X11DesktopWindows&) = delete;

  // Selects the root's events and reads the server's state once; the
  // clients there now count as seen, not as new.
  void Start();
  // Every event the connection reads.
  void HandleEvent(const _XEvent& event);

  // The clients, topmost first. The order is that in which the server
  // stacks their frames, since a window manager may leave its own stacking
  // list stale; its list decides only where no frame can be found.
  const std::vector<XWindowId>& Clients();
  bool IsClient(XWindowId window);
  // The clients that were seen for the first time since the last call,
  // topmost first.
  std::vector<XWindowId> TakeNewClients();

  // Starts following the window; false when it does not exist (any more).
  bool Follow(XWindowId window);
  // We destroyed the window: it is gone from now on, although the window
  // manager may list it a moment longer.
  void Destroyed(XWindowId window);
  // A followed window exists until its DestroyNotify has been read.
  bool Follows(XWindowId window) const { return followed_.count(window) != 0; }
  // The title in UTF-8, read from the server only when it is not known or
  // has changed; empty for a window that does not exist.
  std::string Title(XWindowId window);
  // We changed the window's title: the next Title() reads it again.
  void Retitled(XWindowId window);
  // The window manager's active window as it last announced it; 0 without
  // a window manager.
  XWindowId Active();
  // Counts the announcements that the active window (or, without a window
  // manager, the focus) may have changed.
  unsigned activity() const { return activity_; }
  // The child of the root that holds the window (its frame, or itself); 0
  // when there is none.
  XWindowId FrameOf(XWindowId window);

 private:
  struct Child {
    bool mapped = false;
    bool override_redirect = false;
    bool attributes_known = false;  // whether the two above were read
    bool input_only = false;
  };
  struct Followed {
    std::string title;
    bool title_current = false;
    XWindowId frame = 0;  // the child of the root that holds it, 0: unknown
  };

  void PlaceAbove(XWindowId window, XWindowId sibling);
  void RemoveChild(XWindowId window);
  void ReadClientList();
  void OrderClients();
  std::vector<XWindowId> MappedRootChildren();
  void NoteClients(const std::vector<XWindowId>& topmost_first);

  X11Connection& x_;
  bool window_manager_;
  std::vector<XWindowId> stack_;  // children of the root, bottom first
  std::unordered_map<XWindowId, Child> children_;
  std::unordered_map<XWindowId, Followed> followed_;
  std::vector<XWindowId> listed_;   // the window manager's list, bottom first
  std::vector<XWindowId> clients_;  // topmost first
  std::unordered_set<XWindowId> client_set_;
  std::unordered_set<XWindowId> seen_;       // every window that was a client
  std::unordered_set<XWindowId> destroyed_;  // by us, not yet heard of
  std::vector<XWindowId> new_clients_;
  bool list_stale_ = true;
  bool order_stale_ = true;
  bool active_stale_ = true;
  XWindowId active_ = 0;
  unsigned activity_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_DESKTOP_WINDOWS_H_
