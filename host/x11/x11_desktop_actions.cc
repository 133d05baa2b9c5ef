// The X11 desktop: changing windows through the window manager.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "host/trace_records.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_properties.h"
#include "host/x11/x11_script_windows.h"
#include "host/x11/x11_tree.h"

namespace brisquel {
namespace {

using std::chrono::milliseconds;

// How long a change may take the window manager before we stop waiting
// for it to show; the command goes on either way.
constexpr milliseconds kSettle{1500};
// _NET_WM_DESKTOP of a window shown on every workspace.
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;

}  // namespace

bool X11Desktop::WaitFor(const std::function<bool()>& done, milliseconds limit,
                         ::Window watched) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    x_.ProcessEvents();
    if (watched != 0 && Gone(watched)) return false;
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    x_.AwaitEvent(5);
  }
}

void X11Desktop::Map(::Window window) {
  hidden_.erase(window);
  if (!IsWithdrawn(window)) return;
  // The window manager drops the states of a window it no longer manages.
  if (script_windows_->Owns(window)) {
    WriteNetWmState(x_, window, true, "_NET_WM_STATE_SKIP_TASKBAR",
                    "_NET_WM_STATE_SKIP_PAGER");
  }
  XMapWindow(x_.display(), window);
  XFlush(x_.display());
  WaitFor([&] { return !IsWithdrawn(window); }, kSettle, window);
}

void X11Desktop::Iconify(::Window window) {
  if (window_manager_ == 0) return;  // nobody to keep the icon
  XIconifyWindow(x_.display(), window, DefaultScreen(x_.display()));
  XFlush(x_.display());
  // Some managers mark the window hidden before they have unmapped it; the
  // icon is done when its WM_STATE says so, and a window activated before
  // that may go on to become an icon all the same.
  WaitFor(
      [&] {
        std::optional<long> state = ReadWmState(x_, window);
        return state && *state == IconicState;
      },
      kSettle, window);
}

void X11Desktop::SetMaximized(::Window window, bool maximized) {
  const char* vertical = "_NET_WM_STATE_MAXIMIZED_VERT";
  const char* horizontal = "_NET_WM_STATE_MAXIMIZED_HORZ";
  if (IsWithdrawn(window)) {
    WriteNetWmState(x_, window, maximized, vertical, horizontal);
    return;
  }
  if (window_manager_ == 0) return;
  ChangeNetWmState(x_, window, maximized, vertical, horizontal);
  // Both ways: a manager may change one state a moment before the other.
  WaitFor(
      [&] {
        return HasNetWmState(x_, window, vertical) == maximized &&
               HasNetWmState(x_, window, horizontal) == maximized;
      },
      kSettle, window);
}

bool X11Desktop::Activate(::Window window) {
  active_icon_ = 0;
  Map(window);
  if (window_manager_ == 0) {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), window);
    XSetInputFocus(x_.display(), window, RevertToPointerRoot, CurrentTime);
    return trap.Result() == X11Result::kOk;
  }
  SwitchToDesktopOf(window);
  // Source 2 (a pager acting for the user) passes focus-stealing checks.
  SendRootMessage(x_, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime,
                  static_cast<long>(ReportedActive()));
  auto active = [&] { return ReportedActive() == window; };
  bool done = WaitFor(active, kSettle, window);
  if (!done && !Gone(window)) {
    // Some window managers only listen to the window's own program.
    {
      X11ErrorTrap trap(x_.display());
      XRaiseWindow(x_.display(), window);
      XSetInputFocus(x_.display(), window, RevertToPointerRoot, CurrentTime);
    }
    done = WaitFor(active, milliseconds(300), window);
  }
  if (done) RaiseToTop(window);
  return done;
}

void X11Desktop::SwitchToDesktopOf(::Window window) {
  std::optional<unsigned long> desktop =
      ReadLong(x_, window, x_.Intern("_NET_WM_DESKTOP"));
  Atom current = x_.Intern("_NET_CURRENT_DESKTOP");
  if (!desktop || *desktop == kAllDesktops ||
      ReadLong(x_, x_.root(), current).value_or(*desktop) == *desktop) {
    return;
  }
  SendRootMessage(x_, x_.root(), "_NET_CURRENT_DESKTOP",
                  static_cast<long>(*desktop), CurrentTime);
  WaitFor([&] { return ReadLong(x_, x_.root(), current) == desktop; }, kSettle,
          window);
}

bool X11Desktop::OnCurrentDesktop(::Window window) {
  std::optional<unsigned long> desktop =
      ReadLong(x_, window, x_.Intern("_NET_WM_DESKTOP"));
  if (!desktop || *desktop == kAllDesktops) return true;
  std::optional<unsigned long> current =
      ReadLong(x_, x_.root(), x_.Intern("_NET_CURRENT_DESKTOP"));
  return !current || *current == *desktop;
}

::Window X11Desktop::TransientOwner(::Window window) {
  ::Window owner = 0;
  X11ErrorTrap trap(x_.display());
  if (!XGetTransientForHint(x_.display(), window, &owner)) return 0;
  return owner;
}

void X11Desktop::ActivateNext(::Window leaving, ::Window owner) {
  std::vector<::Window> clients = windows_.Clients();
  auto shown = [&](::Window window) {
    return window != 0 && window != leaving && window != main_window_ &&
           hidden_.count(window) == 0 && windows_.IsClient(window) &&
           !IsWithdrawn(window) && OnCurrentDesktop(window);
  };
  ::Window next = shown(owner) ? owner : 0;
  for (::Window window : clients) {
    if (next == 0 && shown(window) && !IsIconicWindow(window)) next = window;
  }
  for (::Window window : clients) {
    if (next == 0 && shown(window)) next = window;
  }
  if (next != 0 && IsIconicWindow(next)) {
    // An icon becomes the active window as it is: activating it on X11
    // would restore it.
    active_icon_ = next;
    iconified_at_ = std::chrono::steady_clock::now();
    NoteActive(next, false);
  } else if (next != 0 && Activate(next)) {
    NoteActive(next, false);
  } else {
    NoteActive(ActiveXWindow(), false);
  }
}

void X11Desktop::RaiseToTop(::Window window) {
  // Windows it owns stay above it, as they do on the built-in desktop.
  auto on_top = [&] {
    for (::Window above : windows_.Clients()) {
      if (above == window) return true;
      if (TransientOwner(above) != window) return false;
    }
    return false;
  };
  if (on_top()) return;
  // Some window managers focus without raising.
  SendRootMessage(x_, window, "_NET_RESTACK_WINDOW", 2, None, Above);
  {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), window);
    XFlush(x_.display());
  }
  if (WaitFor(on_top, milliseconds(500), window)) return;
  // Some window managers honour neither request: raise the frame that holds
  // the window, the way the window manager itself would.
  ::Window frame = windows_.FrameOf(window);
  if (frame == 0) return;
  {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), frame);
    XFlush(x_.display());
  }
  WaitFor(on_top, milliseconds(500), window);
}

bool X11Desktop::Supports(const char* name) {
  if (window_manager_ == 0) return false;
  std::vector<unsigned long> supported =
      ReadLongs(x_, x_.root(), x_.Intern("_NET_SUPPORTED"));
  return std::find(supported.begin(), supported.end(), x_.Intern(name)) !=
         supported.end();
}

bool X11Desktop::SetActiveWindow(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root() || window == main_window_) {
    return false;
  }
  // Activating an icon restores it: the window manager does that.
  bool active = Activate(window);
  if (active) {
    NoteActive(window, true);
  } else {
    NoteActive(ActiveXWindow(), false);
  }
  return active;
}

void X11Desktop::RequestOuter(::Window window, const Rect& rect, int dx,
                              int dy) {
  Rect outer;
  if (!OuterRect(window, &outer)) return;
  X11Geometry client(x_.display(), window);
  if (!client.ok) return;
  // What the frame adds around the client stays the same.
  int extra_width = outer.Width() - static_cast<int>(client.width);
  int extra_height = outer.Height() - static_cast<int>(client.height);
  int client_width = std::max(1, rect.Width() - extra_width);
  int client_height = std::max(1, rect.Height() - extra_height);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(x_.display(), window, &hints, &supplied);
  hints.flags |= USPosition | USSize;
  XSetWMNormalHints(x_.display(), window, &hints);
  XMoveResizeWindow(x_.display(), window, rect.left + dx, rect.top + dy,
                    static_cast<unsigned>(client_width),
                    static_cast<unsigned>(client_height));
  XFlush(x_.display());
}

bool X11Desktop::MoveWindow(WindowHandle handle, const Rect& rect) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  Record("move " + std::to_string(handle) + " " + RectForTrace(rect));
  X11ErrorTrap trap(x_.display());
  RequestOuter(window, rect, 0, 0);
  if (IsWithdrawn(window)) return trap.Result() == X11Result::kOk;
  Rect now;
  auto landed = [&] { return OuterRect(window, &now) && now == rect; };
  if (WaitFor(landed, kSettle, window)) return true;
  // A window manager that takes the position for the client's own corner
  // leaves the frame off by its extents: ask once more, corrected.
  if (OuterRect(window, &now) && now.Width() == rect.Width()) {
    RequestOuter(window, rect, rect.left - now.left, rect.top - now.top);
    return WaitFor(landed, kSettle, window);
  }
  return false;
}

std::string X11Desktop::StateText(::Window window) {
  if (hidden_.count(window) != 0 || IsWithdrawn(window)) return "hidden";
  if (IsIconicWindow(window)) return "minimized";
  return IsZoomed(handles_.HandleOf(window)) ? "maximized" : "normal";
}

void X11Desktop::RecordShow(WindowHandle handle, ::Window window) {
  if (trace_ == nullptr) return;
  Record("show " + std::to_string(handle) + " " + StateText(window));
}

void X11Desktop::NoteActive(::Window window, bool always) {
  if (window == recorded_active_ && !always) return;
  recorded_active_ = window;
  Record(window == 0 ? std::string("activate 0")
                     : "activate " + Describe(window));
}

bool X11Desktop::ShowWindow(WindowHandle handle, ShowCommand command) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  const ShowEffect* effect = ShowEffectOf(command);
  if (effect == nullptr) return false;
  using State = ShowEffect::State;
  using Activation = ShowEffect::Activation;
  if (window == main_window_) {
    // A console run keeps it hidden; the trace says what was asked.
    main_state_ = !effect->visible                     ? "hidden"
                  : effect->state == State::kMinimized ? "minimized"
                  : effect->state == State::kMaximized ? "maximized"
                                                       : "normal";
    Record("show " + std::to_string(handle) + " " + main_state_);
    return true;
  }
  bool was_active = ActiveXWindow() == window;
  X11ErrorTrap trap(x_.display());
  if (!effect->visible) {
    if (!IsWithdrawn(window)) {
      XWithdrawWindow(x_.display(), window, DefaultScreen(x_.display()));
      XFlush(x_.display());
      WaitFor([&] { return IsWithdrawn(window); }, kSettle, window);
    }
    hidden_.insert(window);
    if (active_icon_ == window) active_icon_ = 0;
    RecordShow(handle, window);
    // Hiding the active window passes activation on.
    if (was_active) ActivateNext(window, TransientOwner(window));
    return true;
  }
  Map(window);
  if (effect->state == State::kMinimized) {
    Iconify(window);
    RecordShow(handle, window);
    bool iconic = IsIconicWindow(window);
    if (effect->activation == Activation::kActivates) {
      // The minimised window is (and stays) the active one, although the
      // window manager moves the focus off the icon.
      if (iconic) {
        active_icon_ = window;
        iconified_at_ = std::chrono::steady_clock::now();
        NoteActive(window, false);
      } else if (Activate(window)) {
        NoteActive(window, false);
      }
    } else if (effect->activation == Activation::kPassesOn && was_active) {
      ActivateNext(window, TransientOwner(window));
    }
    return true;
  }
  bool iconic = IsIconicWindow(window);
  bool zoomed = IsZoomed(handle);
  switch (effect->state) {
    case State::kMaximized: SetMaximized(window, true); break;
    case State::kNormal:
      if (zoomed) SetMaximized(window, false);
      break;
    case State::kRestored:
      // An icon comes back as it was; a full-screen window gets smaller.
      if (zoomed && !iconic) SetMaximized(window, false);
      break;
    default: break;
  }
  bool activates = effect->activation == Activation::kActivates;
  if (iconic) {
    // An icon comes back through activation only.
    bool active = Activate(window);
    RecordShow(handle, window);
    if (active) NoteActive(window, false);
    return true;
  }
  RecordShow(handle, window);
  if (activates && Activate(window)) NoteActive(window, false);
  return true;
}

bool X11Desktop::SetFocus(WindowHandle handle) {
  if (handle == 0) {
    XSetInputFocus(x_.display(), None, RevertToNone, CurrentTime);
    XFlush(x_.display());
    Record("focus 0");
    return true;
  }
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  ::Window top = TopLevelOf(window);
  if (top != 0 && top != ActiveXWindow() && Activate(top)) {
    NoteActive(top, false);
  }
  X11ErrorTrap trap(x_.display());
  XSetInputFocus(x_.display(), window, RevertToParent, CurrentTime);
  if (trap.Result() != X11Result::kOk) return false;
  Record("focus " + std::to_string(handle));
  return true;
}

bool X11Desktop::PostClose(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  if (window == main_window_) {
    // The console's stand-in has no program behind it to ask, and a window
    // manager asked to close it would end our connection.
    Record("close-request " + std::to_string(handle));
    return true;
  }
  if (script_windows_->Owns(window))
    return DestroyScriptWindow(handle, "close");
  Atom* protocols = nullptr;
  int count = 0;
  bool deletes = false;
  {
    X11ErrorTrap trap(x_.display());
    if (XGetWMProtocols(x_.display(), window, &protocols, &count)) {
      Atom wanted = x_.Intern("WM_DELETE_WINDOW");
      deletes =
          std::find(protocols, protocols + count, wanted) != protocols + count;
      XFree(protocols);
    }
  }
  if (deletes) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x_.Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x_.Intern("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    X11ErrorTrap trap(x_.display());
    XSendEvent(x_.display(), window, False, NoEventMask, &event);
    return true;
  }
  // The window manager knows how to end a program that takes no requests.
  if (window_manager_ != 0) {
    SendRootMessage(x_, window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
  }
  return true;
}

bool X11Desktop::FlashWindow(WindowHandle handle, bool invert) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  const char* attention = "_NET_WM_STATE_DEMANDS_ATTENTION";
  if (IsWithdrawn(window) || !Supports(attention)) {
    WriteNetWmState(x_, window, invert, attention);
  } else {
    ChangeNetWmState(x_, window, invert, attention);
  }
  Record("flash " + std::to_string(handle) + (invert ? " on" : " off"));
  return true;
}

void X11Desktop::MessageBeep(int type) {
  XBell(x_.display(), 0);
  XFlush(x_.display());
  if (trace_ != nullptr)
    trace_->Record("sound", "beep " + std::to_string(type));
}

}  // namespace brisquel
