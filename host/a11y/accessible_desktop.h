// A desktop whose other programs' menu bars and controls come from the
// accessibility service: it answers MenuBar, SendMenuCommand, ChildWindows,
// FocusWindow, SetFocus and the questions about a control (its text, kind,
// place, parent) for the windows of programs that publish them there, and
// hands everything else, and every window of a program that publishes
// nothing, to the desktop it wraps, unchanged.
//
// Controls get handles of their own from the top of the handle space down
// (kFirstControl and below); the wrapped desktop numbers its windows from
// the bottom up, so the two never meet. A control's handle names it for the
// whole run; its parent is the top-level window it belongs to, and a
// top-level window's children are its controls in tab order, so the window
// commands walk them as they walk a dialog's controls.
//
// When a script reaches for menus or controls of a window whose program
// publishes none, one line says so on `err` and in the trace, once for each
// window; the commands then give the results they give without this layer.
//
// Single-threaded, like the desktop it wraps; the wrapped desktop, the
// service and the trace must outlive it.
#ifndef BRISQUEL_HOST_A11Y_ACCESSIBLE_DESKTOP_H_
#define BRISQUEL_HOST_A11Y_ACCESSIBLE_DESKTOP_H_

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/accessibility.h"
#include "host/desktop.h"
#include "host/trace.h"

namespace brisquel {

class AccessibleDesktop final : public Desktop {
 public:
  static constexpr WindowHandle kFirstControl = 0xFFFF;
  // Controls never get handles below this one.
  static constexpr WindowHandle kLastControl = 0x8000;

  // `window_pid` gives the process that owns a top-level window (0 when
  // unknown); windows of `own_pid` (our own) are never looked up.
  AccessibleDesktop(Desktop& inner, Accessibility& accessibility,
                    std::function<long(WindowHandle)> window_pid, long own_pid,
                    std::ostream* err, Trace& trace);

  std::vector<WindowHandle> TopLevelWindows() override {
    return inner_.TopLevelWindows();
  }
  bool IsWindow(WindowHandle window) override;
  std::string WindowText(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  bool IsZoomed(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, Rect* rect) override;
  bool MoveWindow(WindowHandle window, const Rect& rect) override;
  bool ShowWindow(WindowHandle window, ShowCommand command) override;

  WindowHandle ActiveWindow() override { return inner_.ActiveWindow(); }
  WindowHandle FocusWindow() override;
  bool SetActiveWindow(WindowHandle window) override;

  WindowHandle MainWindow() override { return inner_.MainWindow(); }
  void SetMainWindowTitle(std::string_view title) override {
    inner_.SetMainWindowTitle(title);
  }
  WindowHandle DesktopWindow() override { return inner_.DesktopWindow(); }
  int ScreenWidth() override { return inner_.ScreenWidth(); }
  int ScreenHeight() override { return inner_.ScreenHeight(); }
  int NumTasks() override { return inner_.NumTasks(); }
  void ArrangeIconicWindows() override { inner_.ArrangeIconicWindows(); }
  bool EndSession(uint16_t code) override { return inner_.EndSession(code); }
  void Poll() override { inner_.Poll(); }

  WindowHandle Parent(WindowHandle window) override;
  WindowHandle Owner(WindowHandle window) override;
  std::vector<WindowHandle> ChildWindows(WindowHandle window) override;
  bool SetFocus(WindowHandle window) override;
  bool IsDosApplication(WindowHandle window) override;
  bool PostClose(WindowHandle window) override;

  std::vector<MenuItem> MenuBar(WindowHandle window) override;
  bool SendMenuCommand(WindowHandle window, int id) override;

  // Toolkits publish no MDI client (a tabbed program's page tabs are no
  // MDI children), so these stay with the wrapped desktop.
  WindowHandle MdiActiveChild(WindowHandle client) override;
  bool PostMdiMessage(WindowHandle client, MdiMessage message,
                      WindowHandle child) override;

  void ExpectProgramWindow(long pid, ShowCommand show) override;

 private:
  struct Control {
    AccessibleId id;
    WindowHandle window;  // the top-level window it belongs to
  };
  // What a script reached for; kQuiet asks without saying why not.
  enum class Reach { kMenus, kControls, kQuiet };

  const Control* ControlOf(WindowHandle handle) const;
  WindowHandle HandleOf(AccessibleId id, WindowHandle window);
  // The accessible window standing for a top-level window, 0 when its
  // program publishes nothing (said once, for `reach`).
  AccessibleId AccessibleWindow(WindowHandle window, Reach reach);
  void Explain(WindowHandle window, Reach reach, const std::string& why);
  bool StartedLately(long pid);

  Desktop& inner_;
  Accessibility& accessibility_;
  std::function<long(WindowHandle)> window_pid_;
  long own_pid_;
  std::ostream* err_;
  Trace& trace_;
  std::map<WindowHandle, Control> controls_;
  // Top-level windows found on the accessibility bus.
  std::map<WindowHandle, AccessibleId> windows_;
  std::unordered_map<AccessibleId, WindowHandle> handles_;
  WindowHandle next_control_ = kFirstControl;
  std::set<std::pair<WindowHandle, Reach>> explained_;
  std::set<WindowHandle> waited_;
  // Programs scripts started, with when: such a program may still be
  // joining the accessibility bus when its window is first asked about.
  std::map<long, std::chrono::steady_clock::time_point> started_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_A11Y_ACCESSIBLE_DESKTOP_H_
