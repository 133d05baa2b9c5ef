/*
 * Counts a date as days from 1970-01-01 and turns such a count back into a date, so that adding
 * seconds is plain integer arithmetic. AddSeconds joins the two conversions and works out the
 * weekday; ParseLocalTime and SetStart call it with zero seconds to get that weekday. With a start
 * set, Now() adds the whole virtual seconds to it afresh on each call; without one it reads the
 * machine's local time. The conversions check nothing, so fields must pass IsValidLocalTime first.
 */
#include "host/sim/sim_clock.h"

#include <time.h>

#include <charconv>

namespace brisquel {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` indexes the table and must be 1 to 12; IsValidLocalTime tests the month before it calls
// this.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the well-known
// era-based conversion, exact for every year).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // The year is taken to start in March, so a leap day falls at its very end and shifts no other
  // month.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // March becomes month 0. For 1970-01-01 the year is 1969 and the month 10, which gives day 306
  // of that year.
  const int64_t day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, LocalTime* time) {
  days += 719468;
  // Division truncates toward zero, so negative counts are shifted first: -1 gives era -1, not 0.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes 145999
  // and so stays in year 399.
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                               day_of_era / 36524 - day_of_era / 146096) /
                              365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  time->day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  time->month =
      static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  time->year =
      static_cast<int>(year_of_era + era * 400 + (time->month <= 2 ? 1 : 0));
}

// Reads exactly `width` digits at `*text`, then expects `separator` (0 for
// the end of the text).
bool ReadField(std::string_view* text, size_t width, char separator,
               int* value) {
  if (text->size() < width) return false;
  for (size_t i = 0; i < width; ++i) {
    if ((*text)[i] < '0' || (*text)[i] > '9') return false;
  }
  // The loop has let through digits only, and the widths used are at most 4, so the conversion
  // cannot fail or overflow.
  std::from_chars(text->data(), text->data() + width, *value);
  text->remove_prefix(width);
  if (separator == 0) return text->empty();
  if (text->empty()) return false;
  bool separator_ok =
      text->front() == separator || (separator == 'T' && text->front() == ' ');
  text->remove_prefix(1);
  return separator_ok;
}

}  // namespace

bool IsValidLocalTime(const LocalTime& time) {
  if (time.year < 1 || time.year > 9999) return false;
  if (time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) {
    return false;
  }
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 &&
         time.minute <= 59 && time.second >= 0 && time.second <= 59;
}

LocalTime AddSeconds(const LocalTime& time, int64_t seconds) {
  int64_t total =
      DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay +
      time.hour * 3600 + time.minute * 60 + time.second + seconds;
  // Rounds down for times before 1970 too: a total of -1 gives day -1 and second 86399, which is
  // 23:59:59.
  int64_t days = total >= 0 ? total / kSecondsPerDay
                            : (total - kSecondsPerDay + 1) / kSecondsPerDay;
  int64_t second_of_day = total - days * kSecondsPerDay;
  LocalTime result;
  CivilFromDays(days, &result);
  result.hour = static_cast<int>(second_of_day / 3600);
  result.minute = static_cast<int>(second_of_day / 60 % 60);
  result.second = static_cast<int>(second_of_day % 60);
  // 1970-01-01 was a Thursday.
  result.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  return result;
}

bool ParseLocalTime(std::string_view text, LocalTime* time) {
  LocalTime parsed;
  // Each call removes its field from the front of `text`, so the order of the chain is the order
  // of the format.
  if (!ReadField(&text, 4, '-', &parsed.year) ||
      !ReadField(&text, 2, '-', &parsed.month) ||
      !ReadField(&text, 2, 'T', &parsed.day) ||
      !ReadField(&text, 2, ':', &parsed.hour) ||
      !ReadField(&text, 2, ':', &parsed.minute) ||
      !ReadField(&text, 2, 0, &parsed.second) || !IsValidLocalTime(parsed)) {
    return false;
  }
  *time = AddSeconds(parsed, 0);
  return true;
}

LocalTime SimClock::Now() {
  if (start_) {
    return AddSeconds(*start_, static_cast<int64_t>(elapsed_ / 1000));
  }
  time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  LocalTime result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.weekday = parts.tm_wday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  // A leap second may come as 60, which IsValidLocalTime would refuse.
  result.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  return result;
}

void SimClock::SetStart(const LocalTime& start) {
  // The elapsed time is not reset, so milliseconds slept before this call also count in Now().
  start_ = AddSeconds(start, 0);
}

}  // namespace brisquel
