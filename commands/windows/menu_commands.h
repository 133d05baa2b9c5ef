// CHOOSEMENU and FOCUSON: a menu command of the active window, and the
// keyboard focus on a control found by its text.
#ifndef BRISQUEL_COMMANDS_WINDOWS_MENU_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_MENU_COMMANDS_H_

#include <string_view>

#include "host/desktop.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The window whose text is exactly `text` (case-sensitive), searched from
// the focus window on through the siblings that follow it in Z order; the
// ones before it are never looked at. 0 when none matches or nothing has
// the focus.
WindowHandle FindControlByText(Desktop& desktop, std::string_view text);

// Command 87. Two or more short numbers: zero-based positions into the
// active window's menu bar, every one but the last naming a pop-up and the
// last a command item inside it. The command is sent, so it has been
// handled when this returns. 102 when a position names no pop-up or no
// command item.
ResultCode ChooseMenuHandler(Machine& machine, Statement& statement);

// Command 121. One string, the exact text of the control to focus.
ResultCode FocusOnHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_MENU_COMMANDS_H_
