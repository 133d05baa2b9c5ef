// The windows a script makes and draws in (CREATEWINDOW and its family).
// Called on the runner's thread only. A desktop that cannot make such
// windows answers 0 from CreateScriptWindow and false from the rest.
#ifndef BRISQUEL_HOST_SCRIPT_WINDOWS_H_
#define BRISQUEL_HOST_SCRIPT_WINDOWS_H_

#include <cstdint>
#include <string_view>

#include "host/desktop.h"

namespace brisquel {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

class ScriptWindows {
 public:
  virtual ~ScriptWindows() = default;

  // A top-level "UserWindow" of class "VantrelBClass", without caption or
  // menu, at the inclusive screen rectangle `rect`, owned by `owner` (0 for
  // none) and destroyed with it. It is created hidden; show it with
  // Desktop::ShowWindow. Returns 0 when it cannot be created.
  virtual WindowHandle CreateScriptWindow(const Rect& rect,
                                          WindowHandle owner) = 0;
  // Destroys the window, its children and the windows it owns. False when
  // it is no window or may not be destroyed (the desktop, the main window).
  virtual bool DestroyWindow(WindowHandle window) = 0;
  // Drawing into the client area, at client coordinates; nothing is kept
  // when the window is covered. False when the window cannot be drawn on.
  virtual bool DrawText(WindowHandle window, int x, int y,
                        std::string_view text) = 0;
  virtual bool FillWindow(WindowHandle window, Rgb colour) = 0;
  // `bmp_file` holds a whole BMP file. False also when it cannot be decoded.
  virtual bool DrawBitmap(WindowHandle window, int x, int y,
                          std::string_view bmp_file) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SCRIPT_WINDOWS_H_
