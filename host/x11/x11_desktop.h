// The real desktop on an X server: other programs' top-level windows found
// through the window manager's EWMH lists (or the root's children when no
// window manager runs), changed through EWMH/ICCCM requests, and the
// script windows drawn with Xlib.
//
// Single-threaded: every call comes from the runner's thread. The
// connection must outlive the desktop.
#ifndef BRISQUEL_HOST_X11_X11_DESKTOP_H_
#define BRISQUEL_HOST_X11_X11_DESKTOP_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_handle_table.h"

namespace brisquel {

class X11ScriptWindows;

class X11Desktop final : public Desktop, private X11EventListener {
 public:
  explicit X11Desktop(X11Connection& connection);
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

  // Icons are the window manager's business on X11.
  void ArrangeIconicWindows() override {}
  // Ending the user's whole session is not ours to do; the session stays.
  bool EndSession(uint16_t) override { return false; }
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
  // The live X window of a handle, 0 when it names none (any more).
  XWindowId Live(WindowHandle handle);
  std::vector<XWindowId> ClientWindows();
  std::vector<XWindowId> RootChildren();
  XWindowId ActiveXWindow();
  XWindowId TopLevelOf(XWindowId window);
  bool IsWithdrawn(XWindowId window);
  void Map(XWindowId window);
  void Iconify(XWindowId window);
  void SetMaximized(XWindowId window, bool maximized);
  bool Activate(XWindowId window);
  // The child of the root that holds `window` (its frame, or itself).
  XWindowId FrameOf(XWindowId window);
  void RaiseToTop(XWindowId window);
  // Whether the window manager lists the EWMH hint `name` as supported.
  bool Supports(const char* name);
  bool OuterRect(XWindowId window, Rect* rect);
  void RequestOuter(XWindowId window, const Rect& rect, int dx, int dy);
  bool WaitFor(const std::function<bool()>& done,
               std::chrono::milliseconds limit);
  void ApplyExpected();

  X11Connection& x_;
  XWindowId window_manager_ = 0;
  XWindowId main_window_ = 0;
  X11HandleTable handles_;
  // Windows HIDE withdrew: the window manager forgets them, we do not.
  std::set<XWindowId> hidden_;
  std::vector<Expected> expected_;
  std::vector<XWindowId> created_;  // new top-level windows not yet matched
  std::unique_ptr<X11ScriptWindows> script_windows_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_DESKTOP_H_
