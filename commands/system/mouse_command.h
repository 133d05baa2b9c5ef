// MOUSE: moves the pointer, or presses, releases, clicks or double-clicks a
// button where the pointer is.
#ifndef BRISQUEL_COMMANDS_SYSTEM_MOUSE_COMMAND_H_
#define BRISQUEL_COMMANDS_SYSTEM_MOUSE_COMMAND_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Serves 108 MOUSE: MOVE x y (two short numbers) sends one relative move
// towards (x, y), divided by twice the WIN.INI [windows] MouseSpeed when
// that is not 0; LEFT|RIGHT|MIDDLE DOWN|UP|CLICK|DCLICK (bare words, any
// case) sends 1, 1, 2 or 4 button events. Each event is followed by one
// poll of the desktop.
ResultCode MouseHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_MOUSE_COMMAND_H_
