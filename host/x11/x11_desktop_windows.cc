// The X11 desktop's picture of the top-level windows, kept from events.
#include "host/x11/x11_desktop_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "host/x11/x11_properties.h"
#include "host/x11/x11_tree.h"

namespace brisquel {

// The window_manager flag decides where Clients() gets its list: from the root's client list
// properties, or, without a manager, from the mapped children of the root. It also makes Active()
// answer 0 when there is no manager.
X11DesktopWindows::X11DesktopWindows(X11Connection& x, bool window_manager)
    : x_(x), window_manager_(window_manager) {}

void X11DesktopWindows::Start() {
  Display* d = x_.display();
  // Selected before anything is read, so that no change falls between.
  x_.SelectEvents(
      x_.root(), SubstructureNotifyMask | PropertyChangeMask | FocusChangeMask);
  {
    X11ErrorTrap trap(d);
    X11Tree tree(d, x_.root());
    if (tree.ok())
      stack_.assign(tree.children().begin(), tree.children().end());
  }
  // Only an empty entry is made for each child; its map state and class are asked for when
  // MappedRootChildren first needs them.
  for (::Window child : stack_) children_[child];
  list_stale_ = order_stale_ = active_stale_ = true;
  // This first call puts the windows already open into seen_, and clearing new_clients_ then keeps
  // TakeNewClients from reporting them as newly opened.
  Clients();
  new_clients_.clear();
}

// stack_ runs from the bottom to the top, and a sibling of None means the bottom. With {A, B, C},
// placing A above B first removes A, finds B at index 0 of {B, C} and inserts at 1, giving {B, A,
// C}. The sibling is looked up after the erase because erasing shifts positions and invalidates
// iterators. An unknown sibling puts the window on top.
void X11DesktopWindows::PlaceAbove(XWindowId window, XWindowId sibling) {
  auto at = std::find(stack_.begin(), stack_.end(), window);
  if (at == stack_.end()) return;
  stack_.erase(at);
  auto below = sibling == None
                   ? stack_.end()
                   : std::find(stack_.begin(), stack_.end(), sibling);
  if (sibling == None) {
    stack_.insert(stack_.begin(), window);
  } else if (below == stack_.end()) {
    stack_.push_back(window);
  } else {
    stack_.insert(below + 1, window);
  }
  order_stale_ = true;
}

void X11DesktopWindows::RemoveChild(XWindowId window) {
  auto at = std::find(stack_.begin(), stack_.end(), window);
  // A destroyed child of the root may be announced twice, so a window no longer in the stack is
  // simply ignored.
  if (at == stack_.end()) return;
  stack_.erase(at);
  children_.erase(window);
  order_stale_ = true;
}

// Events only adjust the cached stack and mark what is stale; the client list and the active
// window are read again when Clients() or Active() is next called. Several changes in a row thus
// cost one read.
void X11DesktopWindows::HandleEvent(const XEvent& event) {
  ::Window root = x_.root();
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& e = event.xcreatewindow;
      if (e.parent != root) break;
      // A new window may have an X id that a destroyed one had.
      seen_.erase(e.window);
      destroyed_.erase(e.window);
      if (std::find(stack_.begin(), stack_.end(), e.window) == stack_.end()) {
        stack_.push_back(e.window);
        order_stale_ = true;
      }
      children_[e.window].override_redirect = e.override_redirect;
      break;
    }
    case DestroyNotify: {
      ::Window gone = event.xdestroywindow.window;
      destroyed_.erase(gone);
      RemoveChild(gone);
      followed_.erase(gone);
      if (client_set_.erase(gone) != 0) {
        std::erase(clients_, gone);
        std::erase(listed_, gone);
        // The list read last may already name a new window that the server
        // gave the same X id.
        list_stale_ = true;
      }
      break;
    }
    case ReparentNotify: {
      const XReparentEvent& e = event.xreparent;
      auto followed = followed_.find(e.window);
      // The cached frame belongs to the old parent, so FrameOf has to climb the tree again.
      if (followed != followed_.end()) followed->second.frame = 0;
      if (e.parent == root) {
        stack_.erase(std::remove(stack_.begin(), stack_.end(), e.window),
                     stack_.end());
        stack_.push_back(e.window);
        Child& child = children_[e.window];
        child.override_redirect = e.override_redirect;
        // The X server unmaps a mapped window before reparenting it and maps it again afterwards,
        // so a MapNotify follows if it is to be shown.
        child.mapped = false;
      } else if (e.event == root) {
        RemoveChild(e.window);
      }
      order_stale_ = true;
      break;
    }
    case ConfigureNotify:
      // A followed window also reports its own configuration, with itself as the event window.
      // Only the report made to the root names siblings that are in stack_.
      if (event.xconfigure.event == root) {
        PlaceAbove(event.xconfigure.window, event.xconfigure.above);
      }
      break;
    case CirculateNotify:
      if (event.xcirculate.event == root) {
        ::Window window = event.xcirculate.window;
        stack_.erase(std::remove(stack_.begin(), stack_.end(), window),
                     stack_.end());
        if (event.xcirculate.place == PlaceOnTop) {
          stack_.push_back(window);
        } else {
          stack_.insert(stack_.begin(), window);
        }
        order_stale_ = true;
      }
      break;
    case MapNotify:
      if (event.xmap.event == root) {
        Child& child = children_[event.xmap.window];
        child.mapped = true;
        child.override_redirect = event.xmap.override_redirect;
        // Without a window manager the client list is the set of mapped root children, so mapping
        // changes the list itself. With one, the client list property tells.
        if (!window_manager_) order_stale_ = true;
      }
      break;
    case UnmapNotify:
      if (event.xunmap.event == root) {
        children_[event.xunmap.window].mapped = false;
        if (!window_manager_) order_stale_ = true;
      }
      break;
    case PropertyNotify: {
      const XPropertyEvent& e = event.xproperty;
      if (e.window == root) {
        if (e.atom == x_.Intern("_NET_CLIENT_LIST") ||
            e.atom == x_.Intern("_NET_CLIENT_LIST_STACKING")) {
          list_stale_ = true;
        } else if (e.atom == x_.Intern("_NET_ACTIVE_WINDOW")) {
          active_stale_ = true;
          // X11Desktop::Poll compares this counter with the value it saw last to learn that the
          // active window may have changed.
          ++activity_;
        }
        break;
      }
      auto followed = followed_.find(e.window);
      if (followed != followed_.end() &&
          (e.atom == XA_WM_NAME || e.atom == x_.Intern("_NET_WM_NAME"))) {
        followed->second.title_current = false;
      }
      break;
    }
    case FocusIn:
    case FocusOut: ++activity_; break;
    default: break;
  }
}

bool X11DesktopWindows::Follow(XWindowId window) {
  if (window == 0 || destroyed_.count(window) != 0) return false;
  if (Follows(window)) return true;
  X11ErrorTrap trap(x_.display());
  x_.SelectEvents(window,
                  StructureNotifyMask | PropertyChangeMask | FocusChangeMask);
  // The window is entered in followed_ only once the server has accepted the selection, so an
  // entry there means that its events will arrive.
  if (trap.Result() != X11Result::kOk) {
    x_.ForgetWindow(window);
    return false;
  }
  followed_[window];
  return true;
}

std::string X11DesktopWindows::Title(XWindowId window) {
  if (!Follow(window)) return {};
  Followed& followed = followed_[window];
  if (!followed.title_current) {
    followed.title = ReadTitle(x_, window);
    // It may have gone while it was read; then it stays unread.
    followed.title_current = Follows(window);
  }
  return followed.title;
}

// Called when we destroy a window ourselves, ahead of its DestroyNotify. Until that event or a
// CreateNotify for the same id comes, destroyed_ makes Follow refuse the window, so a client list
// that still names it cannot bring it back.
void X11DesktopWindows::Destroyed(XWindowId window) {
  destroyed_.insert(window);
  followed_.erase(window);
  if (client_set_.erase(window) != 0) std::erase(clients_, window);
}

void X11DesktopWindows::Retitled(XWindowId window) {
  auto followed = followed_.find(window);
  if (followed != followed_.end()) followed->second.title_current = false;
}

XWindowId X11DesktopWindows::Active() {
  if (!window_manager_) return 0;
  if (active_stale_) {
    // Cleared first: a change announced while it is read makes it stale.
    active_stale_ = false;
    std::optional<unsigned long> active =
        ReadLong(x_, x_.root(), x_.Intern("_NET_ACTIVE_WINDOW"));
    active_ = active ? *active : 0;
  }
  return active_;
}

void X11DesktopWindows::NoteClients(
    const std::vector<XWindowId>& topmost_first) {
  clients_.clear();
  client_set_.clear();
  for (XWindowId window : topmost_first) {
    // A repeated id keeps its first, topmost place, and a window that cannot be followed is left
    // out.
    if (!Follow(window) || client_set_.count(window) != 0) continue;
    clients_.push_back(window);
    client_set_.insert(window);
    // seen_ outlasts the rebuilding of the list, so a window that leaves the list and returns is
    // not reported as new again.
    if (seen_.insert(window).second) new_clients_.push_back(window);
  }
}

void X11DesktopWindows::ReadClientList() {
  list_stale_ = false;
  // The stacking list names the same windows as the plain one; either may
  // be all a window manager keeps.
  listed_ = ReadLongs(x_, x_.root(), x_.Intern("_NET_CLIENT_LIST_STACKING"));
  if (listed_.empty()) {
    listed_ = ReadLongs(x_, x_.root(), x_.Intern("_NET_CLIENT_LIST"));
  }
  // The property lists the bottom window first, while clients_ holds the topmost first, hence the
  // reverse iterators.
  NoteClients(std::vector<XWindowId>(listed_.rbegin(), listed_.rend()));
  order_stale_ = true;
}

// Climbs from the window to the ancestor that is a direct child of the root. For a client C inside
// frame F, the first step moves from C to F, and the second finds the root above F and stops. A
// window that was never reparented is its own frame. The result is 0 when the tree cannot be read
// or the ancestor is not a known root child.
XWindowId X11DesktopWindows::FrameOf(XWindowId window) {
  auto followed = followed_.find(window);
  if (followed != followed_.end() && followed->second.frame != 0 &&
      children_.count(followed->second.frame) != 0) {
    return followed->second.frame;
  }
  X11ErrorTrap trap(x_.display());
  XWindowId current = window;
  for (int depth = 0; depth < 16; ++depth) {
    X11Tree tree(x_.display(), current);
    if (!tree.ok()) return 0;
    if (tree.parent() == tree.root()) break;
    current = tree.parent();
  }
  if (children_.count(current) == 0) return 0;
  // Kept until the window is reparented or the frame goes.
  if (followed != followed_.end()) followed->second.frame = current;
  return current;
}

void X11DesktopWindows::OrderClients() {
  order_stale_ = false;
  std::unordered_map<XWindowId, size_t> height;
  // A larger index means higher on the screen. With a stack of {F1, F2, F3} and clients in F1 and
  // F3, the ranks are 0 and 2, and the descending sort puts the client of F3 first.
  for (size_t i = 0; i < stack_.size(); ++i) height[stack_[i]] = i;
  std::vector<std::pair<size_t, XWindowId>> ranked;
  for (XWindowId client : clients_) {
    auto found = height.find(FrameOf(client));
    // A frame we cannot place: the window manager's own order stands.
    if (found == height.end()) {
      NoteClients(std::vector<XWindowId>(listed_.rbegin(), listed_.rend()));
      return;
    }
    ranked.emplace_back(found->second, client);
  }
  // Windows that share a frame (tabs) keep the window manager's order.
  std::stable_sort(
      ranked.begin(), ranked.end(),
      [](const auto& a, const auto& b) { return a.first > b.first; });
  clients_.clear();
  for (const auto& [rank, client] : ranked) clients_.push_back(client);
}

std::vector<XWindowId> X11DesktopWindows::MappedRootChildren() {
  std::vector<XWindowId> shown;
  for (auto at = stack_.rbegin(); at != stack_.rend(); ++at) {
    Child& child = children_[*at];
    // Asked once for each child, since later events keep the map state and override_redirect up to
    // date. MapNotify does not set attributes_known, because it does not tell whether the window
    // is input-only.
    if (!child.attributes_known) {
      XWindowAttributes a;
      X11ErrorTrap trap(x_.display());
      if (!XGetWindowAttributes(x_.display(), *at, &a)) continue;
      child.attributes_known = true;
      child.mapped = a.map_state != IsUnmapped;
      child.override_redirect = a.override_redirect;
      child.input_only = a.c_class == InputOnly;
    }
    if (child.mapped && !child.override_redirect && !child.input_only) {
      shown.push_back(*at);
    }
  }
  return shown;
}

// The list is read before it is ordered because ReadClientList marks the order stale. The
// reference is to the live list, which a later call or event can rewrite; a caller that uses
// IsClient while looping needs a copy, as ActivateNext takes.
const std::vector<XWindowId>& X11DesktopWindows::Clients() {
  if (window_manager_) {
    if (list_stale_) ReadClientList();
    if (order_stale_) OrderClients();
  } else if (order_stale_) {
    order_stale_ = false;
    NoteClients(MappedRootChildren());
  }
  return clients_;
}

bool X11DesktopWindows::IsClient(XWindowId window) {
  Clients();
  return client_set_.count(window) != 0;
}

std::vector<XWindowId> X11DesktopWindows::TakeNewClients() {
  Clients();
  std::vector<XWindowId> taken;
  // The swap empties new_clients_, so each new window is handed out once.
  taken.swap(new_clients_);
  return taken;
}

}  // namespace brisquel
