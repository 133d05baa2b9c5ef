// The built-in desktop's clock: a virtual tick count that moves only when the
// program waits or polls, and a time of day that starts where a fixture says.
#ifndef BRISQUEL_HOST_SIM_SIM_CLOCK_H_
#define BRISQUEL_HOST_SIM_SIM_CLOCK_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/clock.h"

namespace brisquel {

// True for a real date from year 1 to 9999 and a time 00:00:00 to 23:59:59;
// the weekday is not looked at.
bool IsValidLocalTime(const LocalTime& time);
// `time` plus `seconds` (which may be negative), weekday set.
// REQUIRES: IsValidLocalTime(time).
LocalTime AddSeconds(const LocalTime& time, int64_t seconds);
// Reads "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T). False, and
// `time` untouched, for any other form or an invalid date or time.
bool ParseLocalTime(std::string_view text, LocalTime* time);

// Single-threaded, like the rest of the built-in desktop.
class SimClock final : public Clock {
 public:
  SimClock() = default;

  uint32_t TickCount() override {
    return start_ticks_ + static_cast<uint32_t>(elapsed_);
  }
  // The start time plus the virtual time elapsed when a start was set;
  // otherwise the real local time.
  LocalTime Now() override;
  // Returns at once: only the virtual time moves.
  void Sleep(uint32_t milliseconds) override { elapsed_ += milliseconds; }

  // REQUIRES: IsValidLocalTime(start). Its weekday is ignored.
  void SetStart(const LocalTime& start);
  // Where the tick count stands when no time has passed yet.
  void SetStartTicks(uint32_t ticks) { start_ticks_ = ticks; }

  // Virtual milliseconds since the run began; never wraps. Scheduled events
  // and the fixture's break are measured on this.
  uint64_t Elapsed() const { return elapsed_; }

 private:
  uint32_t start_ticks_ = 0;
  uint64_t elapsed_ = 0;
  std::optional<LocalTime> start_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_CLOCK_H_
