/*
 * Checks the calendar arithmetic at its edges, the strict date parser and the split between
 * virtual ticks and time of day. Expected weekdays count from 0 for Sunday.
 */
#include "host/sim/sim_clock.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

// Leaves the weekday unset by the caller, since AddSeconds and SetStart work it out from the date.
LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

void ExpectTime(const LocalTime& time, int year, int month, int day,
                int weekday, int hour, int minute, int second) {
  EXPECT_EQ(time.year, year);
  EXPECT_EQ(time.month, month);
  EXPECT_EQ(time.day, day);
  EXPECT_EQ(time.weekday, weekday);
  EXPECT_EQ(time.hour, hour);
  EXPECT_EQ(time.minute, minute);
  EXPECT_EQ(time.second, second);
}

TEST(SimClockTest, AddingSecondsCrossesDaysMonthsAndLeapYears) {
  ExpectTime(AddSeconds(At(1994, 12, 31, 23, 59, 59), 1), 1995, 1, 1, 0, 0, 0,
             0);
  // 2000 is divisible by 400 and has a February 29; 1900, in the next case, is divisible only by
  // 100 and goes straight to March 1.
  ExpectTime(AddSeconds(At(2000, 2, 28, 12, 0, 0), 86400), 2000, 2, 29, 2, 12,
             0, 0);
  ExpectTime(AddSeconds(At(1900, 2, 28, 0, 0, 0), 86400), 1900, 3, 1, 4, 0, 0,
             0);
  // A negative total must round down to the day before, not toward zero.
  ExpectTime(AddSeconds(At(1970, 1, 1, 0, 0, 0), -1), 1969, 12, 31, 3, 23, 59,
             59);
}

TEST(SimClockTest, ParsesOnlyRealDatesAndTimes) {
  LocalTime time;
  ASSERT_TRUE(ParseLocalTime("1994-01-05T09:05:07", &time));
  ExpectTime(time, 1994, 1, 5, 3, 9, 5, 7);
  ASSERT_TRUE(ParseLocalTime("2024-02-29 23:59:59", &time));
  EXPECT_EQ(time.day, 29);
  // The list covers missing and trailing text, a short field, a wrong separator, a letter among
  // digits, and fields in the right form but out of range.
  for (const char* bad :
       {"", "1994-01-05", "1994-1-05T09:05:07", "1994-01-05T09:05:07Z",
        "1993-02-29T00:00:00", "1994-13-01T00:00:00", "1994-01-05T24:00:00",
        "1994-01-05T09:60:00", "1994-01-05X09:05:07", "0000-01-01T00:00:00",
        "19a4-01-05T09:05:07"}) {
    EXPECT_FALSE(ParseLocalTime(bad, &time)) << bad;
  }
}

TEST(SimClockTest, TicksMoveOnlyBySleepingAndTheDayFollowsThem) {
  SimClock clock;
  EXPECT_EQ(clock.TickCount(), 0u);
  clock.Sleep(2970);
  EXPECT_EQ(clock.TickCount(), 2970u);

  // The start belongs to elapsed time 0, not to this moment, so the 2970 ms already slept count as
  // well.
  clock.SetStart(At(1994, 1, 5, 23, 59, 58));
  clock.Sleep(1999);  // 2970 + 1999 ms: 4 whole seconds since the start
  ExpectTime(clock.Now(), 1994, 1, 6, 4, 0, 0, 2);

  // The start ticks plus 4969 make exactly 2^32, so the 32-bit tick count is 0 while the 64-bit
  // elapsed time is unaffected.
  clock.SetStartTicks(0xFFFFFFFF - 4968);
  EXPECT_EQ(clock.TickCount(), 0u);  // wraps at 2^32
  EXPECT_EQ(clock.Elapsed(), 4969u);
}

TEST(SimClockTest, WithoutAStartTheTimeOfDayIsReal) {
  SimClock clock;
  LocalTime now = clock.Now();
  EXPECT_TRUE(IsValidLocalTime(now));
  EXPECT_GE(now.year, 2020);
}

}  // namespace
}  // namespace brisquel
