// Time: the tick count that waits are measured on, and the time of day.
// Called on the runner's thread only; every backend has both.
#ifndef BRISQUEL_HOST_CLOCK_H_
#define BRISQUEL_HOST_CLOCK_H_

#include <cstdint>

namespace brisquel {

struct LocalTime {
  int year = 1994;  // in full
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0 = Sunday
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual uint32_t TickCount() = 0;
  virtual LocalTime Now() = 0;
  // Lets `milliseconds` pass (the built-in desktop only advances its count).
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_CLOCK_H_
