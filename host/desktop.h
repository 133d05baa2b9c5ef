// The desktop's top-level windows, as the window commands and keywords need
// them. Handles are 16-bit, 0 = none, never reused within a run.
#ifndef BRISQUEL_HOST_DESKTOP_H_
#define BRISQUEL_HOST_DESKTOP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

using WindowHandle = uint16_t;

// Inclusive: right = left + width - 1.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
  bool operator==(const Rect&) const = default;
};

// Show commands with the values scripts and the runner rely on.
enum class ShowCommand : int {
  kHide = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
  kShowMaximized = 3,
  kShowNoActivate = 4,
  kShow = 5,
  kMinimize = 6,
  kShowMinNoActive = 7,
  kShowNA = 8,
  kRestore = 9,
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Top-level windows in Z order, topmost first; hidden ones included.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  virtual std::string WindowText(WindowHandle window) = 0;
  virtual std::string ClassName(WindowHandle window) = 0;
  virtual bool IsVisible(WindowHandle window) = 0;
  virtual bool IsIconic(WindowHandle window) = 0;
  virtual bool IsZoomed(WindowHandle window) = 0;
  virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
  virtual bool MoveWindow(WindowHandle window, const Rect& rect) = 0;
  virtual bool ShowWindow(WindowHandle window, ShowCommand command) = 0;

  virtual WindowHandle ActiveWindow() = 0;
  // The window with the keyboard focus (a child or a top-level window).
  virtual WindowHandle FocusWindow() = 0;
  virtual bool SetActiveWindow(WindowHandle window) = 0;

  // The program's own main window and the desktop (root) window.
  virtual WindowHandle MainWindow() = 0;
  virtual void SetMainWindowTitle(std::string_view title) = 0;
  virtual WindowHandle DesktopWindow() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Running client programs, the program itself included.
  virtual int NumTasks() = 0;

  virtual void ArrangeIconicWindows() = 0;
  // Asks the session to end; false when it stays up.
  virtual bool EndSession(uint16_t code) = 0;

  // Lets other programs run once without taking any message of ours.
  virtual void Poll() = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DESKTOP_H_
