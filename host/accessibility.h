// Other programs' menus and controls as their toolkits publish them for
// assistive technology (screen readers): the only way into the menu bars
// and controls of programs that draw their own, which the window system
// cannot see.
//
// Called only from the runner's thread; every call is synchronous and
// bounded: a program that does not answer in time counts as exposing
// nothing. Nothing is connected before the first call that needs it, so a
// script that never reaches another program's menus or controls touches no
// bus.
#ifndef BRISQUEL_HOST_ACCESSIBILITY_H_
#define BRISQUEL_HOST_ACCESSIBILITY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/desktop.h"

namespace brisquel {

// One accessible object (a window, a menu item, a control), as the service
// numbers them: 0 = none; an id stays with its object for the whole run
// and is never given to another one, even after the object is gone.
using AccessibleId = uint32_t;

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // The accessible window that stands for the top-level window titled
  // `title` of process `pid` (0 when the process is not known). 0 when the
  // program exposes nothing: no accessibility bus can be reached, the
  // program is not on it (its toolkit has no bridge, or the bridge is off),
  // or it has no window of that title. `why` then says which, in a few
  // words ("no accessibility bus").
  virtual AccessibleId FindWindow(long pid, std::string_view title,
                                  std::string* why) = 0;

  // The window's menu bar, pop-ups and separators in their order. A
  // command item's id is the AccessibleId of the item (for ChooseMenu);
  // pop-ups, separators and items that perform nothing have id 0. False
  // when the window has no menu bar (or is gone).
  virtual bool MenuBar(AccessibleId window, std::vector<MenuItem>* menu) = 0;
  // Performs the item's action, as a click on it would; returns once the
  // program has taken the request. False when it refused or is gone.
  virtual bool ChooseItem(AccessibleId item) = 0;

  // The window's controls in the order a user tabs through them (the
  // toolkit's own order of its accessible tree, depth first): everything
  // shown that is no mere container and no part of a menu, a list or a
  // table. Empty when the window is gone.
  virtual std::vector<AccessibleId> Controls(AccessibleId window) = 0;
  // The control in `window` that has the keyboard focus, 0 when none has.
  virtual AccessibleId FocusedControl(AccessibleId window) = 0;
  // The control's text as a user sees it: what a text field holds (never
  // the contents of a password field), else the control's name or label.
  virtual std::string Text(AccessibleId control) = 0;
  // The kind of control, in the toolkit-neutral words of the accessibility
  // roles ("push button", "text", "check box").
  virtual std::string Role(AccessibleId control) = 0;
  // Gives the control the keyboard focus; a label passes it on to the
  // control it labels. False when neither can take it.
  virtual bool Focus(AccessibleId control) = 0;
  // Whether the object is still there and shown.
  virtual bool IsShowing(AccessibleId object) = 0;
  // The object's inclusive rectangle in screen pixels.
  virtual bool Extents(AccessibleId object, Rect* rect) = 0;

  // Environment variables (name, value) for a program about to be started,
  // so that its toolkit publishes its menus and controls here. May bring
  // up the accessibility bus when the session has none.
  virtual std::vector<std::pair<std::string, std::string>>
  ProgramEnvironment() = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_ACCESSIBILITY_H_
