// The X11 desktop: what a poll and the server's events bring (windows that
// open, close or become active by themselves, the windows of programs that
// RUN started).
#include <X11/Xlib.h>

#include <algorithm>

#include "host/x11/x11_desktop.h"
#include "host/x11/x11_properties.h"
#include "host/x11/x11_script_windows.h"

namespace brisquel {
namespace {

// How long a started program has to open its first window.
constexpr std::chrono::seconds kProgramWindowWait{60};
// How long after a minimise a new active window is still the window
// manager moving the focus off the icon rather than someone's choice.
constexpr std::chrono::milliseconds kIconFocusGrace{1000};

}  // namespace

void X11Desktop::Poll() {
  Update();
  ApplyExpected();
  // What became active by itself (a new window, the window manager after a
  // close, the user) is recorded as the built-in desktop records its own
  // changes. A moment without an active window is not: window managers
  // clear it while they restack.
  if (windows_.activity() != seen_activity_) {
    seen_activity_ = windows_.activity();
    ::Window active = ActiveXWindow();
    if (active != 0 && active != main_window_) NoteActive(active, false);
  }
}

void X11Desktop::HandleEvent(const XEvent& event) {
  if (event.type == DestroyNotify) {
    ::Window gone = event.xdestroywindow.window;
    // Heard twice for a child of the root: as itself and as a child.
    bool followed = windows_.Follows(gone);
    windows_.HandleEvent(event);
    created_.erase(std::remove(created_.begin(), created_.end(), gone),
                   created_.end());
    if (followed) WindowDestroyed(gone);
    return;
  }
  windows_.HandleEvent(event);
  if (event.type == CreateNotify && event.xcreatewindow.parent == x_.root() &&
      !event.xcreatewindow.override_redirect && !expected_.empty()) {
    created_.push_back(event.xcreatewindow.window);
  } else if (event.type == PropertyNotify && active_icon_ != 0 &&
             event.xproperty.window == x_.root() &&
             event.xproperty.atom == x_.Intern("_NET_ACTIVE_WINDOW") &&
             std::chrono::steady_clock::now() - iconified_at_ >
                 kIconFocusGrace) {
    active_icon_ = 0;  // another window was activated since
  }
}

void X11Desktop::WindowDestroyed(::Window window) {
  bool own = IsOwnWindow(window);
  own_windows_.erase(window);
  hidden_.erase(window);
  if (active_icon_ == window) active_icon_ = 0;
  if (recorded_active_ == window) recorded_active_ = 0;
  WindowHandle handle = handles_.Find(window);
  // Script windows went through DestroyWindow, which recorded them.
  if (handle != 0 && !own) Record("close " + std::to_string(handle));
  handles_.Forget(window);
  for (::Window owned : script_windows_->DestroyOwnedBy(window)) {
    Record("destroy " + std::to_string(handles_.Find(owned)));
    windows_.Destroyed(owned);
    hidden_.erase(owned);
    handles_.Forget(owned);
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
    } else {
      RecordShow(handle, window);
    }
  }
}

}  // namespace brisquel
