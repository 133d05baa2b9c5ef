// The commands that act on an existing window: the show commands, Move and
// Size, and the placement of the active window on the screen.
#ifndef BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_

#include <cstdint>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The variants of the command table's rows for these handlers (0: none).
enum class ShowVariant : uint8_t {
  kMaximize = 1,
  kWindow,
  kMinimize,
  kClose,
  kActivate,
  kHide,
  kUnhide,
  kRestore,
};
enum class MoveSizeVariant : uint8_t { kSize = 1, kMove };
enum class Placement : uint8_t { kCenter = 1, kLeft, kRight, kTop, kBottom };

// Serves MAXIMIZE, WINDOW, MINIMIZE, CLOSE, ACTIVATE, HIDE, UNHIDE and
// RESTORE, told apart by their ShowVariant. The target is
// argument 1: a title (the topmost window whose title begins with it), a
// handle (used unchecked), or nothing for the active window. CLOSE posts
// its request and does not wait for the window to go.
ResultCode ShowCommandHandler(Machine& machine, Statement& statement);

// Serves SIZE and MOVE: an optional title or handle, an optional bare
// word (MOVE "Notepad" TO 10 20), then two short numbers. MOVE keeps the
// window's size, SIZE its top-left corner.
ResultCode MoveSizeHandler(Machine& machine, Statement& statement);

// Serves CENTER, LEFT, RIGHT, TOP and BOTTOM (their Placement) on the
// active window; arguments are ignored.
ResultCode PlacementHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_WINDOW_COMMANDS_H_
