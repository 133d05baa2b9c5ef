// The X11 desktop: changing windows through the window manager, and the
// events a poll handles.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <thread>

#include "host/x11/x11_desktop.h"
#include "host/x11/x11_properties.h"
#include "host/x11/x11_script_windows.h"

namespace brisquel {
namespace {

using std::chrono::milliseconds;

// How long a change may take the window manager before we stop waiting
// for it to show; the command goes on either way.
constexpr milliseconds kSettle{1500};
// How long a started program has to open its first window.
constexpr std::chrono::seconds kProgramWindowWait{60};

bool Minimizes(ShowCommand command) {
  return command == ShowCommand::kShowMinimized ||
         command == ShowCommand::kMinimize ||
         command == ShowCommand::kShowMinNoActive;
}

}  // namespace

bool X11Desktop::WaitFor(const std::function<bool()>& done,
                         milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    x_.ProcessEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

void X11Desktop::Map(::Window window) {
  hidden_.erase(window);
  if (!IsWithdrawn(window)) return;
  XMapWindow(x_.display(), window);
  XFlush(x_.display());
  WaitFor([&] { return !IsWithdrawn(window); }, kSettle);
}

void X11Desktop::Iconify(::Window window) {
  if (window_manager_ == 0) return;  // nobody to keep the icon
  XIconifyWindow(x_.display(), window, DefaultScreen(x_.display()));
  XFlush(x_.display());
  WaitFor([&] { return IsIconic(handles_.HandleOf(window)); }, kSettle);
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
  WaitFor([&] { return IsZoomed(handles_.HandleOf(window)) == maximized; },
          kSettle);
}

bool X11Desktop::Activate(::Window window) {
  Map(window);
  if (window_manager_ == 0) {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), window);
    XSetInputFocus(x_.display(), window, RevertToPointerRoot, CurrentTime);
    return trap.Result() == X11Result::kOk;
  }
  // Source 2 (a pager acting for the user) passes focus-stealing checks.
  SendRootMessage(x_, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime,
                  static_cast<long>(ActiveXWindow()));
  bool active = WaitFor([&] { return ActiveXWindow() == window; }, kSettle);
  if (!active) {
    // Some window managers only listen to the window's own program.
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), window);
    XSetInputFocus(x_.display(), window, RevertToPointerRoot, CurrentTime);
    active =
        WaitFor([&] { return ActiveXWindow() == window; }, milliseconds(300));
  }
  if (active) RaiseToTop(window);
  return active;
}

void X11Desktop::RaiseToTop(::Window window) {
  auto on_top = [&] {
    std::vector<::Window> windows = ClientWindows();
    return !windows.empty() && windows.front() == window;
  };
  if (on_top()) return;
  // Some window managers focus without raising.
  SendRootMessage(x_, window, "_NET_RESTACK_WINDOW", 2, None, Above);
  {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), window);
    XFlush(x_.display());
  }
  if (WaitFor(on_top, milliseconds(500))) return;
  // Some window managers honour neither request: raise the frame that holds
  // the window, the way the window manager itself would.
  ::Window frame = FrameOf(window);
  if (frame == 0) return;
  {
    X11ErrorTrap trap(x_.display());
    XRaiseWindow(x_.display(), frame);
    XFlush(x_.display());
  }
  WaitFor(on_top, milliseconds(500));
}

::Window X11Desktop::FrameOf(::Window window) {
  X11ErrorTrap trap(x_.display());
  ::Window current = window;
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x_.display(), current, &root, &parent, &children,
                    &count)) {
      return 0;
    }
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
  return 0;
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
  if (IsIconic(handle)) {
    // Activation of an icon restores it first.
    Map(window);
  }
  return Activate(window);
}

void X11Desktop::RequestOuter(::Window window, const Rect& rect, int dx,
                              int dy) {
  Rect outer;
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!OuterRect(window, &outer) ||
      !XGetGeometry(x_.display(), window, &root, &x, &y, &width, &height,
                    &border, &depth)) {
    return;
  }
  // What the frame adds around the client stays the same.
  int extra_width = outer.Width() - static_cast<int>(width);
  int extra_height = outer.Height() - static_cast<int>(height);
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
  X11ErrorTrap trap(x_.display());
  RequestOuter(window, rect, 0, 0);
  if (IsWithdrawn(window)) return trap.Result() == X11Result::kOk;
  Rect now;
  auto landed = [&] { return OuterRect(window, &now) && now == rect; };
  if (WaitFor(landed, kSettle)) return true;
  // A window manager that takes the position for the client's own corner
  // leaves the frame off by its extents: ask once more, corrected.
  if (OuterRect(window, &now) && now.Width() == rect.Width()) {
    RequestOuter(window, rect, rect.left - now.left, rect.top - now.top);
    return WaitFor(landed, kSettle);
  }
  return false;
}

bool X11Desktop::ShowWindow(WindowHandle handle, ShowCommand command) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  if (window == main_window_) return true;  // a console run keeps it hidden
  X11ErrorTrap trap(x_.display());
  if (command == ShowCommand::kHide) {
    if (!IsWithdrawn(window)) {
      XWithdrawWindow(x_.display(), window, DefaultScreen(x_.display()));
      XFlush(x_.display());
      WaitFor([&] { return IsWithdrawn(window); }, kSettle);
    }
    hidden_.insert(window);
    return true;
  }
  Map(window);
  if (Minimizes(command)) {
    Iconify(window);
    return true;
  }
  bool iconic = IsIconic(handle);
  bool zoomed = IsZoomed(handle);
  switch (command) {
    case ShowCommand::kShowMaximized: SetMaximized(window, true); break;
    case ShowCommand::kShowNormal:
      if (zoomed) SetMaximized(window, false);
      break;
    case ShowCommand::kRestore:
      // An icon comes back as it was; a full-screen window gets smaller.
      if (zoomed && !iconic) SetMaximized(window, false);
      break;
    default: break;
  }
  bool activates = command != ShowCommand::kShowNoActivate &&
                   command != ShowCommand::kShowNA;
  if (activates || iconic) Activate(window);
  return true;
}

bool X11Desktop::SetFocus(WindowHandle handle) {
  if (handle == 0) {
    XSetInputFocus(x_.display(), None, RevertToNone, CurrentTime);
    XFlush(x_.display());
    return true;
  }
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  ::Window top = TopLevelOf(window);
  if (top != 0 && top != ActiveXWindow()) Activate(top);
  X11ErrorTrap trap(x_.display());
  XSetInputFocus(x_.display(), window, RevertToParent, CurrentTime);
  return trap.Result() == X11Result::kOk;
}

bool X11Desktop::PostClose(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  if (script_windows_->Owns(window)) return DestroyWindow(handle);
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
  return true;
}

void X11Desktop::MessageBeep(int) {
  XBell(x_.display(), 0);
  XFlush(x_.display());
}

void X11Desktop::Poll() {
  x_.ProcessEvents();
  ApplyExpected();
}

void X11Desktop::HandleEvent(const XEvent& event) {
  if (event.type == CreateNotify && event.xcreatewindow.parent == x_.root() &&
      !event.xcreatewindow.override_redirect && !expected_.empty()) {
    created_.push_back(event.xcreatewindow.window);
  } else if (event.type == DestroyNotify) {
    ::Window gone = event.xdestroywindow.window;
    created_.erase(std::remove(created_.begin(), created_.end(), gone),
                   created_.end());
    hidden_.erase(gone);
  }
}

void X11Desktop::ExpectProgramWindow(long pid, ShowCommand show) {
  if (pid <= 0) return;
  expected_.push_back(
      {pid, show, std::chrono::steady_clock::now() + kProgramWindowWait});
}

void X11Desktop::ApplyExpected() {
  auto now = std::chrono::steady_clock::now();
  std::erase_if(expected_, [&](const Expected& e) { return e.until < now; });
  if (expected_.empty()) {
    created_.clear();
    return;
  }
  for (size_t i = 0; i < created_.size();) {
    ::Window window = created_[i];
    WindowHandle handle = handles_.HandleOf(window);
    std::optional<unsigned long> pid =
        ReadLong(x_, window, x_.Intern("_NET_WM_PID"));
    auto match = std::find_if(expected_.begin(), expected_.end(),
                              [&](const Expected& e) {
                                return pid && static_cast<long>(*pid) == e.pid;
                              });
    // Programs make hidden helper windows too: the first one shown counts.
    if (match == expected_.end() || !IsVisible(handle)) {
      if (Live(handle) == 0) {
        created_.erase(created_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
      continue;
    }
    ShowCommand show = match->show;
    expected_.erase(match);
    created_.erase(created_.begin() + static_cast<long>(i));
    // A window opens shown normally by itself.
    if (show != ShowCommand::kShowNormal && show != ShowCommand::kShow) {
      ShowWindow(handle, show);
    }
  }
}

WindowHandle X11Desktop::CreateScriptWindow(const Rect& rect,
                                            WindowHandle owner) {
  ::Window owner_window = owner == 0 ? 0 : Live(owner);
  if (owner_window == x_.root()) owner_window = 0;
  ::Window window = script_windows_->Create(rect, owner_window);
  if (window == 0) return 0;
  WindowHandle handle = handles_.HandleOf(window);
  if (handle == 0) {
    script_windows_->Destroy(window);
    return 0;
  }
  hidden_.insert(window);  // created hidden, found all the same
  return handle;
}

bool X11Desktop::DestroyWindow(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || !script_windows_->Owns(window)) return false;
  for (::Window gone : script_windows_->Destroy(window)) {
    hidden_.erase(gone);
    handles_.Forget(gone);
  }
  return true;
}

bool X11Desktop::DrawText(WindowHandle handle, int x, int y,
                          std::string_view text) {
  ::Window window = Live(handle);
  return window != 0 && script_windows_->DrawText(window, x, y, text);
}

bool X11Desktop::FillWindow(WindowHandle handle, Rgb colour) {
  ::Window window = Live(handle);
  return window != 0 && script_windows_->Fill(window, colour);
}

bool X11Desktop::DrawBitmap(WindowHandle handle, int x, int y,
                            std::string_view bmp_file) {
  ::Window window = Live(handle);
  return window != 0 && script_windows_->DrawBitmap(window, x, y, bmp_file);
}

}  // namespace brisquel
