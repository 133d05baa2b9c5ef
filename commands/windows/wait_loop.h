// Waiting inside a command: passes that let the desktop run, test the Break
// key and rest a moment, measured on the host's wrapping tick count. On the
// built-in desktop the rest only moves the virtual clock, so waits finish at
// once in wall time.
#ifndef BRISQUEL_COMMANDS_WINDOWS_WAIT_LOOP_H_
#define BRISQUEL_COMMANDS_WINDOWS_WAIT_LOOP_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "interp/result_code.h"

namespace brisquel {

struct Machine;

// The longest rest between two passes of a wait, in milliseconds.
inline constexpr uint32_t kWaitRestMilliseconds = 10;

// True when `deadline` is later than `now`; the count wraps at 2^32, so
// deadlines up to 2^31 - 1 ms ahead compare right across the wrap.
bool TickIsBefore(uint32_t now, uint32_t deadline);

enum class BreakTest { kWatch, kIgnore };

// Passes until the tick count reaches `deadline`; the last rest ends on it
// exactly. With kWatch returns kUserBreak at the first pass that finds the
// Break key changed, else kSuccess.
ResultCode WaitForTick(Machine& machine, uint32_t deadline, BreakTest test);

// Passes until `met()`, asked after each poll, holds (kSuccess) or the
// Break key changes (kUserBreak). Without a wait limit it never ends
// otherwise; with one, a wait that reaches it is reported with `what` (what
// it waited for: "a window \"X\" to open") and ends as a user break.
ResultCode WaitForCondition(Machine& machine, const std::function<bool()>& met,
                            std::string_view what = "a condition");

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_WAIT_LOOP_H_
