// The real desktop on an X server: other programs' top-level windows found
// through the window manager's EWMH lists (or the root's children when no
// window manager runs), changed through EWMH/ICCCM requests, and the
// script windows drawn with Xlib. The window list and the titles are kept
// from the server's events (x11_desktop_windows.h), so lookups by title
// cost no round trip.
//
// With a trace, every change it makes is recorded there in the forms the
// built-in desktop writes, and so are windows that open, close or become
// active by themselves.
//
// Single-threaded: every call comes from the runner's thread. The
// connection (and the trace) must outlive the desktop.
#ifndef BRISQUEL_HOST_X11_X11_DESKTOP_H_
#define BRISQUEL_HOST_X11_X11_DESKTOP_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/attention.h"
#include "host/desktop.h"
#include "host/script_windows.h"
#include "host/trace.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop_windows.h"
#include "host/x11/x11_handle_table.h"

namespace brisquel {

class X11ScriptWindows;

class X11Desktop final : public Desktop,
                         public ScriptWindows,
                         public Attention,
                         private X11EventListener {
 public:
  explicit X11Desktop(X11Connection& connection, Trace* trace = nullptr);
  ~X11Desktop() override;

  std::vector<WindowHandle> TopLevelWindows() override;
  bool IsWindow(WindowHandle window) override;
  std::string WindowText(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  bool IsZoomed(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, Rect* rect) override;
  bool MoveWindow(WindowHandle window, const Rect& rect) override;
  bool ShowWindow(WindowHandle window, ShowCommand command) override;

  WindowHandle ActiveWindow() override;
  WindowHandle FocusWindow() override;
  bool SetActiveWindow(WindowHandle window) override;

  WindowHandle MainWindow() override;
  void SetMainWindowTitle(std::string_view title) override;
  WindowHandle DesktopWindow() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int NumTasks() override;

  // Icons are the window manager's business on X11: only recorded.
  void ArrangeIconicWindows() override;
  // Ending the user's whole session is not ours to do; the session stays.
  bool EndSession(uint16_t code) override;
  void Poll() override;

  WindowHandle Parent(WindowHandle window) override;
  WindowHandle Owner(WindowHandle window) override;
  std::vector<WindowHandle> ChildWindows(WindowHandle window) override;
  bool SetFocus(WindowHandle window) override;
  // X11 runs no DOS programs, and other programs' menus and MDI children
  // are their toolkits' own, out of the X protocol's reach.
  bool IsDosApplication(WindowHandle) override { return false; }
  bool PostClose(WindowHandle window) override;
  std::vector<MenuItem> MenuBar(WindowHandle) override { return {}; }
  bool SendMenuCommand(WindowHandle, int) override { return false; }
  WindowHandle MdiActiveChild(WindowHandle) override { return 0; }
  bool PostMdiMessage(WindowHandle, MdiMessage, WindowHandle) override {
    return false;
  }

  bool FlashWindow(WindowHandle window, bool invert) override;
  void MessageBeep(int type) override;

  WindowHandle CreateScriptWindow(const Rect& rect,
                                  WindowHandle owner) override;
  bool DestroyWindow(WindowHandle window) override;
  bool DrawText(WindowHandle window, int x, int y,
                std::string_view text) override;
  bool FillWindow(WindowHandle window, Rgb colour) override;
  bool DrawBitmap(WindowHandle window, int x, int y,
                  std::string_view bmp_file) override;

  void ExpectProgramWindow(long pid, ShowCommand show) override;

  // Whether an EWMH window manager runs (checked once, at start).
  bool HasWindowManager() const { return window_manager_ != 0; }
  // The X window a handle stands for, 0 when it names none; for the other
  // X11 services (keys, mouse) that act on a window a script names.
  XWindowId XWindow(WindowHandle handle) { return Live(handle); }

 private:
  struct Expected {
    long pid;
    ShowCommand show;
    std::chrono::steady_clock::time_point until;
  };

  void HandleEvent(const _XEvent& event) override;
  // Reads the events that have come and brings the window list up to date,
  // recording the windows that opened meanwhile.
  void Update();
  void WindowDestroyed(XWindowId window);
  // Whether the window is this program's own: the main window, a script
  // window, or a window of its toolkit (an editor or dialog window).
  bool IsOwnWindow(XWindowId window);
  // The live X window of a handle, 0 when it names none (any more).
  XWindowId Live(WindowHandle handle);
  // Whether a window is known to be gone, asking the server only about
  // windows that are not followed.
  bool Gone(XWindowId window);
  std::vector<XWindowId> ClientWindows();
  // The window manager's (or the focus's) active window, as it says.
  XWindowId ReportedActive();
  XWindowId ActiveXWindow();
  XWindowId TopLevelOf(XWindowId window);
  bool IsWithdrawn(XWindowId window);
  bool IsIconicWindow(XWindowId window);
  void Map(XWindowId window);
  void Iconify(XWindowId window);
  void SetMaximized(XWindowId window, bool maximized);
  bool Activate(XWindowId window);
  // Shows the workspace the window is on, when that is not the current one.
  void SwitchToDesktopOf(XWindowId window);
  bool OnCurrentDesktop(XWindowId window);
  // The window that takes over when `leaving` is hidden, minimised or
  // destroyed, as on the built-in desktop: its owner if shown, else the
  // topmost shown window that is not minimised, else the topmost shown
  // icon.
  void ActivateNext(XWindowId leaving, XWindowId owner);
  // WM_TRANSIENT_FOR, 0 when it has none.
  XWindowId TransientOwner(XWindowId window);
  void RaiseToTop(XWindowId window);
  // Whether the window manager lists the EWMH hint `name` as supported.
  bool Supports(const char* name);
  bool OuterRect(XWindowId window, Rect* rect);
  void RequestOuter(XWindowId window, const Rect& rect, int dx, int dy);
  // Waits until `done` or `limit`; false at once when `watched` (unless 0)
  // is gone, for nothing it waits for can happen then.
  bool WaitFor(const std::function<bool()>& done,
               std::chrono::milliseconds limit, XWindowId watched = 0);
  void ApplyExpected();
  bool DestroyScriptWindow(WindowHandle handle, const char* verb);

  // The trace records, in the built-in desktop's forms.
  void Record(const std::string& what);
  std::string Describe(XWindowId window);
  std::string StateText(XWindowId window);
  // An activation the trace has not shown yet; `always` for an explicit
  // request, which is recorded even when nothing changes.
  void NoteActive(XWindowId window, bool always);
  void RecordShow(WindowHandle handle, XWindowId window);

  X11Connection& x_;
  Trace* trace_;
  XWindowId window_manager_ = 0;
  XWindowId main_window_ = 0;
  // The console run keeps the main window out of sight; what the runner
  // asked of it is kept for the trace.
  std::string main_state_ = "normal";
  X11HandleTable handles_;
  X11DesktopWindows windows_;
  // Windows HIDE withdrew: the window manager forgets them, we do not.
  std::set<XWindowId> hidden_;
  std::vector<Expected> expected_;
  std::vector<XWindowId> created_;  // new top-level windows not yet matched
  std::unique_ptr<X11ScriptWindows> script_windows_;
  // A window MINIMIZE left active: window managers move the focus away
  // from an icon, but it stays the active window until another is.
  XWindowId active_icon_ = 0;
  std::chrono::steady_clock::time_point iconified_at_;
  // The active window the trace last showed.
  XWindowId recorded_active_ = 0;
  std::map<XWindowId, bool> own_windows_;  // what IsOwnWindow() found
  unsigned seen_activity_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_DESKTOP_H_
