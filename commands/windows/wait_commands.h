// WAIT, FLASH and BEEP: pausing the script and drawing the user's
// attention, with the desktop kept running meanwhile.
#ifndef BRISQUEL_COMMANDS_WINDOWS_WAIT_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_WAIT_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Command 17, in four forms:
//   WAIT                      a box "Click OK to continue."
//   WAIT n                    n units: 990 ms, after the first one 90 ms
//                             when the active window is a DOS program's
//   WAIT UNTIL "title" word   word: CLOSES, OPENS, MAXIMIZES, MINIMIZES or
//                             WINDOWS (shown neither way)
//   WAIT CLOSURE              until the window active at the start is gone
// The timed and the watching forms return kUserBreak when the Break key
// changes meanwhile. A condition that can no longer come true (MAXIMIZES on
// a window that was destroyed) is left only by the Break key.
ResultCode WaitHandler(Machine& machine, Statement& statement);

// Command 27: a count n and optionally a title, in either order; flashes
// the title bar of the first window a title finds, else of the active
// window, n times at 760 ms per half. Returns kSkippedLine (nothing to
// report) when an empty title comes before any window was found.
ResultCode FlashHandler(Machine& machine, Statement& statement);

// Command 16: the system beep n times, 760 ms apart.
ResultCode BeepHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_WAIT_COMMANDS_H_
