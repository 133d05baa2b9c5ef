// The X11 desktop: what the window list and each window's properties say.
#include "host/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include "base/text.h"
#include "host/trace_records.h"
#include "host/x11/x11_properties.h"
#include "host/x11/x11_script_windows.h"
#include "host/x11/x11_tree.h"

namespace brisquel {
namespace {

// Sets both the EWMH title and the older WM_NAME, for programs that read only one of them. The
// view is copied first because XStoreName needs a terminating NUL.
void SetTitle(X11Connection& x, ::Window window, std::string_view title) {
  std::string text(title);
  XChangeProperty(x.display(), window, x.Intern("_NET_WM_NAME"),
                  x.Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  XStoreName(x.display(), window, text.c_str());
  XFlush(x.display());
}

}  // namespace

// The initialisers depend on the order of the members in the class: window_manager_ is declared
// before windows_, which is given the result of that check.
X11Desktop::X11Desktop(X11Connection& connection, Trace* trace)
    : x_(connection),
      trace_(trace),
      window_manager_(WindowManagerCheck(connection)),
      windows_(connection, window_manager_ != 0),
      script_windows_(std::make_unique<X11ScriptWindows>(connection)) {
  // Called for its effect: the root takes its handle first, then the main window, then the clients
  // found at the start. Moving these calls changes the numbers scripts see.
  handles_.HandleOf(x_.root());
  // Stands for the program's own main window, which a console run keeps
  // out of sight; scripts can still find it by its title.
  main_window_ =
      XCreateSimpleWindow(x_.display(), x_.root(), 0, 0, 1, 1, 0, 0, 0);
  XClassHint hint{const_cast<char*>("brisquel"),
                  const_cast<char*>("VantrelWClass")};
  XSetClassHint(x_.display(), main_window_, &hint);
  // Xlib reads format 32 data as longs, so the process id must sit in a long even though pid_t is
  // narrower.
  long pid = getpid();
  XChangeProperty(x_.display(), main_window_, x_.Intern("_NET_WM_PID"),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  SetTitle(x_, main_window_, "Brisquel - (untitled)");
  handles_.HandleOf(main_window_);
  // Before anything reads events, so that none of them passes us by.
  x_.AddListener(this);
  windows_.Start();
  // Following the main window lets Gone() answer for it without asking the server.
  windows_.Follow(main_window_);
  // The windows there at the start get their handles in Z order, topmost
  // first, as the built-in desktop numbers a fixture's windows.
  for (::Window window : windows_.Clients()) handles_.HandleOf(window);
  // The window already active now is the starting point, so that it does not count later as a new
  // activation.
  recorded_active_ = ActiveXWindow();
}

X11Desktop::~X11Desktop() {
  // Unregistering first keeps events from reaching an object that is being taken apart.
  x_.RemoveListener(this);
  script_windows_.reset();
  XDestroyWindow(x_.display(), main_window_);
  XFlush(x_.display());
}

void X11Desktop::Record(const std::string& what) {
  if (trace_ != nullptr) trace_->Record("window", what);
}

// Handle, then quoted title, cut to the same 255 as in WindowText(). Asking for the handle can
// assign one, and this happens before Record() looks for a trace, so numbering does not depend on
// tracing.
std::string X11Desktop::Describe(::Window window) {
  return std::to_string(handles_.HandleOf(window)) + " " +
         QuoteForTrace(CutUtf8(windows_.Title(window), 255));
}

bool X11Desktop::Gone(::Window window) {
  if (window == x_.root() || windows_.Follows(window)) return false;
  XWindowAttributes attributes;
  // Only the error matters here, not the attributes. A window counts as gone only for the codes
  // X11Error() maps to kGone; after any other failure it is taken to exist still.
  X11ErrorTrap trap(x_.display());
  XGetWindowAttributes(x_.display(), window, &attributes);
  return trap.Result() == X11Result::kGone;
}

::Window X11Desktop::Live(WindowHandle handle) {
  ::Window window = handles_.WindowOf(handle);
  // An unknown handle gives 0 here and a dead window gives 0 below, so callers need a single test
  // for both.
  if (window == 0 || !Gone(window)) return window;
  // The server may give the id of a destroyed window to a new one, so the old handle and the
  // hidden mark must go, or they would pass to a stranger.
  handles_.Forget(window);
  hidden_.erase(window);
  return 0;
}

bool X11Desktop::IsOwnWindow(::Window window) {
  if (window == main_window_ || script_windows_->Owns(window)) return true;
  auto known = own_windows_.find(window);
  if (known != own_windows_.end()) return known->second;
  // A window without a process id counts as another program's.
  std::optional<unsigned long> pid =
      ReadLong(x_, window, x_.Intern("_NET_WM_PID"));
  bool own = pid && static_cast<pid_t>(*pid) == getpid();
  // Only the answer for a followed window is kept; for any other the property is read again each
  // time, as its id could come to mean a different window.
  if (windows_.Follows(window)) own_windows_[window] = own;
  return own;
}

void X11Desktop::Update() {
  // Events are read before the new clients are taken, so that windows opened just now are among
  // them.
  x_.ProcessEvents();
  for (::Window window : windows_.TakeNewClients()) {
    // Our own dialogs and editor are no effect on other programs; the
    // built-in desktop does not record them either.
    if (IsOwnWindow(window)) continue;
    // A window that could get no handle is still recorded, by title alone, as there is no number
    // to show.
    if (handles_.HandleOf(window) == 0) {
      Record("open-failed " + QuoteForTrace(windows_.Title(window)));
    } else {
      Record("open " + Describe(window));
    }
  }
}

// Lists the clients in the order windows_ keeps them, then the windows HIDE withdrew, then the
// main window. Script windows stay in although they are the program's own, because scripts address
// them by handle.
std::vector<::Window> X11Desktop::ClientWindows() {
  Update();
  std::vector<::Window> windows;
  // The editor's window and dialogs are the program itself, which the main
  // window stands for, as on the built-in desktop.
  for (::Window window : windows_.Clients()) {
    if (!IsOwnWindow(window) || script_windows_->Owns(window)) {
      windows.push_back(window);
    }
  }
  for (::Window window : hidden_) {
    // A hidden window may still be in the client list, and must not appear twice.
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
      windows.push_back(window);
    }
  }
  windows.push_back(main_window_);
  return windows;
}

std::vector<WindowHandle> X11Desktop::TopLevelWindows() {
  std::vector<WindowHandle> handles;
  for (::Window window : ClientWindows()) {
    WindowHandle handle = handles_.HandleOf(window);
    // Live() catches hidden windows that were destroyed meanwhile. It may erase from hidden_ and
    // the handle table, which is harmless to this loop because ClientWindows() returned a separate
    // list.
    if (handle != 0 && Live(handle) != 0) handles.push_back(handle);
  }
  return handles;
}

bool X11Desktop::IsWindow(WindowHandle window) {
  return Live(window) != 0;
}

std::string X11Desktop::WindowText(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return {};
  return std::string(CutUtf8(windows_.Title(window), 255));
}

std::string X11Desktop::ClassName(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return {};
  return std::string(CutUtf8(ReadClass(x_, window), 255));
}

// WM_STATE decides first, so a minimised window is not withdrawn and IsVisible() reports it as
// visible. Without a normal or iconic state, as for windows no manager handles, the map state
// decides; a window whose attributes cannot be read counts as withdrawn.
bool X11Desktop::IsWithdrawn(::Window window) {
  if (window == x_.root()) return false;
  std::optional<long> state = ReadWmState(x_, window);
  if (state && (*state == NormalState || *state == IconicState)) return false;
  XWindowAttributes a;
  X11ErrorTrap trap(x_.display());
  if (!XGetWindowAttributes(x_.display(), window, &a)) return true;
  // A mapped window under an unmapped ancestor is IsUnviewable, not IsUnmapped, and so does not
  // count as withdrawn.
  return a.map_state == IsUnmapped;
}

bool X11Desktop::IsVisible(WindowHandle handle) {
  ::Window window = Live(handle);
  return window != 0 && !IsWithdrawn(window);
}

bool X11Desktop::IsIconic(WindowHandle handle) {
  ::Window window = Live(handle);
  return window != 0 && IsIconicWindow(window);
}

bool X11Desktop::IsIconicWindow(::Window window) {
  if (window == x_.root()) return false;
  std::optional<long> state = ReadWmState(x_, window);
  // Either sign is enough: the ICCCM state or the EWMH hidden state.
  return (state && *state == IconicState) ||
         HasNetWmState(x_, window, "_NET_WM_STATE_HIDDEN");
}

bool X11Desktop::IsZoomed(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0 || window == x_.root()) return false;
  // Both directions are required; a window maximised only in height or only in width is not
  // zoomed.
  return HasNetWmState(x_, window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
         HasNetWmState(x_, window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The rectangle covers border and frame, and its right and bottom edges are inclusive. With x 100,
// width 200, border 1 and a frame of 4 on each side, left is 100 - 1 - 4 = 95 and right is 100 +
// 200 + 1 + 4 - 1 = 304, which makes 210 pixels.
bool X11Desktop::OuterRect(::Window window, Rect* rect) {
  int x = 0;
  int y = 0;
  ::Window child = 0;
  X11ErrorTrap trap(x_.display());
  X11Geometry geometry(x_.display(), window);
  // The translated point is the window's inner origin, inside its border, in root coordinates.
  // That is why the border is subtracted again below, and why it works for a window nested in a
  // frame.
  if (!geometry.ok || !XTranslateCoordinates(x_.display(), window, x_.root(), 0,
                                             0, &x, &y, &child)) {
    return false;
  }
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  // Frame extents count only for a window the window manager is showing; otherwise they stay zero.
  // A missing or short property leaves the remaining sides at zero as well.
  if (window_manager_ != 0 && !IsWithdrawn(window)) {
    std::vector<unsigned long> frame =
        ReadLongs(x_, window, x_.Intern("_NET_FRAME_EXTENTS"));
    for (size_t i = 0; i < 4 && i < frame.size(); ++i) extents[i] = frame[i];
  }
  int b = static_cast<int>(geometry.border);
  rect->left = x - b - static_cast<int>(extents[0]);
  rect->top = y - b - static_cast<int>(extents[2]);
  rect->right = x + static_cast<int>(geometry.width) + b +
                static_cast<int>(extents[1]) - 1;
  rect->bottom = y + static_cast<int>(geometry.height) + b +
                 static_cast<int>(extents[3]) - 1;
  return true;
}

bool X11Desktop::GetWindowRect(WindowHandle handle, Rect* rect) {
  ::Window window = Live(handle);
  if (window == 0) return false;
  // Inclusive edges here too: a screen 1920 wide ends at 1919.
  if (window == x_.root()) {
    *rect = Rect{0, 0, ScreenWidth() - 1, ScreenHeight() - 1};
    return true;
  }
  return OuterRect(window, rect);
}

::Window X11Desktop::TopLevelOf(::Window window) {
  // Climbs from the window through its parents to the first one in the client list, which may be
  // the window itself. A frame lies above its client, so starting there leads to the root and
  // gives 0. Note that ClientWindows() also reads events and may record opened windows.
  std::vector<::Window> clients = ClientWindows();
  while (window != 0 && window != x_.root()) {
    if (std::find(clients.begin(), clients.end(), window) != clients.end()) {
      return window;
    }
    // A window can vanish during the climb, so each query has its own trap, and a failed one ends
    // the search.
    X11ErrorTrap trap(x_.display());
    X11Tree tree(x_.display(), window);
    if (!tree.ok()) return 0;
    window = tree.parent();
  }
  return 0;
}

::Window X11Desktop::ReportedActive() {
  // A window manager's word is taken when there is one. Otherwise the input focus is traced to its
  // top-level window; None and PointerRoot are special values, not windows.
  if (window_manager_ != 0) return windows_.Active();
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x_.display(), &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  return TopLevelOf(focus);
}

::Window X11Desktop::ActiveXWindow() {
  x_.ProcessEvents();
  ::Window reported = ReportedActive();
  // A minimised window that was left active outranks whatever is reported, but only as long as it
  // is still an icon; once it is restored the mark is dropped and the report counts again.
  if (active_icon_ != 0) {
    if (IsIconicWindow(active_icon_)) return active_icon_;
    active_icon_ = 0;
  }
  // Some window managers go on naming a window that HIDE withdrew, or name
  // a window of their own that they keep the focus on.
  if (hidden_.count(reported) != 0) return 0;
  // This filter needs a window manager: without one, TopLevelOf() has already limited the answer
  // to known windows.
  if (window_manager_ != 0 && !windows_.IsClient(reported)) return 0;
  // Focus in one of the program's own dialogs is reported as the main window, matching
  // ClientWindows(), which leaves those dialogs out. Script windows keep their identity.
  if (reported != 0 && !script_windows_->Owns(reported) &&
      IsOwnWindow(reported)) {
    return main_window_;
  }
  return reported;
}

WindowHandle X11Desktop::ActiveWindow() {
  return handles_.HandleOf(ActiveXWindow());
}

WindowHandle X11Desktop::FocusWindow() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x_.display(), &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  // Focus on a frame or on the root counts as focus on the active window.
  if (TopLevelOf(focus) == 0) return ActiveWindow();
  // A control inside a client, such as an entry field with its own X window, is returned as itself
  // and not as its top-level window.
  return handles_.HandleOf(focus);
}

WindowHandle X11Desktop::MainWindow() {
  return handles_.HandleOf(main_window_);
}

void X11Desktop::SetMainWindowTitle(std::string_view title) {
  SetTitle(x_, main_window_, CutUtf8(title, 255));
  // Must come before Describe(), which takes the title from windows_ and not from the property
  // just set.
  windows_.Retitled(main_window_);
  Record("title " + Describe(main_window_));
}

void X11Desktop::ArrangeIconicWindows() {
  Record("arrange");
}

bool X11Desktop::EndSession(uint16_t code) {
  if (trace_ != nullptr) {
    // Goes to the trace directly because Record() files everything under "window".
    trace_->Record("session", "end " + std::to_string(code) + " stays");
  }
  return false;
}

WindowHandle X11Desktop::DesktopWindow() {
  return handles_.HandleOf(x_.root());
}

int X11Desktop::ScreenWidth() {
  // Xlib keeps the size in its Display structure, so this costs no round trip.
  return DisplayWidth(x_.display(), DefaultScreen(x_.display()));
}

int X11Desktop::ScreenHeight() {
  return DisplayHeight(x_.display(), DefaultScreen(x_.display()));
}

int X11Desktop::NumTasks() {
  // A set, so that several windows of one program count once. Windows 0x2400003 and 0x2400010
  // without process ids both reduce to 0x2400000; the top bit then keeps such a key from matching
  // a real process id. The main window is in the list, so the result is at least 1.
  std::set<unsigned long> programs;
  for (::Window window : ClientWindows()) {
    std::optional<unsigned long> pid =
        ReadLong(x_, window, x_.Intern("_NET_WM_PID"));
    // Without a process id, the X client that made the window stands for
    // its program: the top bits of an X id name the client.
    programs.insert(pid ? *pid : (window & ~0x1FFFFFul) | (1ul << 63));
  }
  return static_cast<int>(programs.size());
}

WindowHandle X11Desktop::Parent(WindowHandle handle) {
  ::Window window = Live(handle);
  // A top-level window has no parent for scripts, although in X it sits in the root or in a frame.
  if (window == 0 || window == x_.root() || TopLevelOf(window) == window) {
    return 0;
  }
  X11ErrorTrap trap(x_.display());
  X11Tree tree(x_.display(), window);
  if (!tree.ok()) return 0;
  return handles_.HandleOf(tree.parent());
}

WindowHandle X11Desktop::Owner(WindowHandle handle) {
  ::Window window = Live(handle);
  ::Window owner = 0;
  if (window == 0 || window == x_.root()) return 0;
  X11ErrorTrap trap(x_.display());
  if (!XGetTransientForHint(x_.display(), window, &owner)) return 0;
  // A window transient for the root belongs to no single window, so it has no owner here.
  if (trap.Result() != X11Result::kOk || owner == x_.root()) return 0;
  return handles_.HandleOf(owner);
}

std::vector<WindowHandle> X11Desktop::ChildWindows(WindowHandle handle) {
  ::Window window = Live(handle);
  if (window == 0) return {};
  // For the root the answer is the list of top-level windows, since its direct X children may be
  // window manager frames.
  if (window == x_.root()) return TopLevelWindows();
  std::vector<WindowHandle> handles;
  X11ErrorTrap trap(x_.display());
  X11Tree tree(x_.display(), window);
  // A window that vanished after Live() gives an empty list.
  if (!tree.ok()) return handles;
  // Topmost first.
  for (auto child = tree.children().rbegin(); child != tree.children().rend();
       ++child) {
    handles.push_back(handles_.HandleOf(*child));
  }
  return handles;
}

}  // namespace brisquel
