// The commands that act on an existing window: the show commands, Move and
// Size, and the placement of the active window on the screen.
#ifndef BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Serves 4 MAXIMIZE, 5 WINDOW, 6 MINIMIZE, 7 CLOSE, 18 ACTIVATE, 33 HIDE,
// 34 UNHIDE and 86 RESTORE, told apart by statement.command. The target is
// argument 1: a title (the topmost window whose title begins with it), a
// handle (used unchecked), or nothing for the active window. CLOSE posts
// its request and does not wait for the window to go.
ResultCode ShowCommandHandler(Machine& machine, Statement& statement);

// Serves 2 SIZE and 3 MOVE: an optional title or handle, an optional bare
// word (MOVE "Notepad" TO 10 20), then two short numbers. MOVE keeps the
// window's size, SIZE its top-left corner.
ResultCode MoveSizeHandler(Machine& machine, Statement& statement);

// Serves 71 CENTER, 72 LEFT, 73 RIGHT, 74 TOP and 75 BOTTOM on the active
// window; arguments are ignored.
ResultCode PlacementHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_
