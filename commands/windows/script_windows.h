// Windows a script opens and draws into, and the commands that put window
// handles and titles into variables.
#ifndef BRISQUEL_COMMANDS_WINDOWS_SCRIPT_WINDOWS_H_
#define BRISQUEL_COMMANDS_WINDOWS_SCRIPT_WINDOWS_H_

#include <cstddef>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The largest BMP file DISPLAYBITMAP takes into memory; a bigger file, or
// one whose header claims a bigger size, fails with 527.
inline constexpr size_t kMaxBitmapFileBytes = size_t{64} << 20;

// 88 CREATEWINDOW @handle-variable x y width height: opens a plain bordered
// window without caption at screen position (x, y), owned by the active
// window, shows it and stores its handle.
ResultCode CreateWindowCommand(Machine& machine, Statement& statement);

// 89 DISPLAYBITMAP handle "file.bmp" x y: draws the BMP file unscaled with
// its top-left corner at (x, y) of the window's client area. Only as many
// bytes as the file header states are used; a file that does not start
// with "BM", or whose bitmap cannot be built from those bytes, fails with
// 529.
ResultCode DisplayBitmapCommand(Machine& machine, Statement& statement);

// 90 DESTROYWINDOW handle. A window the desktop will not destroy (the
// desktop itself, the program's main window) fails with 2.
ResultCode DestroyWindowCommand(Machine& machine, Statement& statement);

// 91 WRITETEXT handle "text" x y: one line of text at client position
// (x, y), black on white in the system font.
ResultCode WriteTextCommand(Machine& machine, Statement& statement);

// 92 GETHANDLE @handle-variable ["title"]: the window found by title, or
// the active window.
ResultCode GetHandleCommand(Machine& machine, Statement& statement);

// 93 GETTEXT handle $string-variable: the window's title, at most 254 bytes.
ResultCode GetTextCommand(Machine& machine, Statement& statement);

// 94 PAINTWINDOW handle COLOUR: fills the client area with one of BLACK,
// WHITE, GRAY (GREY), RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE (a bare
// word, any case).
ResultCode PaintWindowCommand(Machine& machine, Statement& statement);

// 98 GETDESKTOP @handle-variable: the desktop window.
ResultCode GetDesktopCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_SCRIPT_WINDOWS_H_
