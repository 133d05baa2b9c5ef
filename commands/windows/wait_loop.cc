// Polling waits on the tick count and on a condition.
#include "commands/windows/wait_loop.h"

#include <algorithm>

#include "interp/machine.h"

namespace brisquel {

bool TickIsBefore(uint32_t now, uint32_t deadline) {
  return static_cast<int32_t>(deadline - now) > 0;
}

ResultCode WaitForTick(Machine& machine, uint32_t deadline, BreakTest test) {
  Clock& clock = machine.host.clock;
  while (true) {
    uint32_t now = clock.TickCount();
    if (test == BreakTest::kWatch && machine.BreakPressed()) {
      return kUserBreak;
    }
    if (!TickIsBefore(now, deadline)) return kSuccess;
    machine.host.desktop.Poll();
    // The poll may have taken time of its own.
    now = clock.TickCount();
    if (TickIsBefore(now, deadline)) {
      clock.Sleep(std::min(kWaitRestMilliseconds, deadline - now));
    }
  }
}

ResultCode WaitForCondition(Machine& machine, const std::function<bool()>& met,
                            std::string_view what) {
  Clock& clock = machine.host.clock;
  WaitLimit* limit = machine.host.wait_limit;
  const uint32_t deadline =
      limit != nullptr ? clock.TickCount() + limit->Milliseconds() : 0;
  while (true) {
    machine.host.desktop.Poll();
    if (met()) return kSuccess;
    if (machine.BreakPressed()) return kUserBreak;
    if (limit == nullptr) {
      clock.Sleep(kWaitRestMilliseconds);
      continue;
    }
    // The condition is asked once more when the limit has come exactly.
    const uint32_t now = clock.TickCount();
    if (!TickIsBefore(now, deadline)) {
      const int line = machine.runner.nextLine;
      limit->Reached(line, machine.script.Line(line - 1), what);
      return kUserBreak;
    }
    clock.Sleep(std::min(kWaitRestMilliseconds, deadline - now));
  }
}

}  // namespace brisquel
