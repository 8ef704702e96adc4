#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time_source.h"

namespace fixlog {

inline constexpr int64_t kMicrosPerSecond = 1'000'000;
inline constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
constexpr int64_t daysFromCivil(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

constexpr CivilDate civilFromDays(int64_t days) {
  days += 719'468;
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t dayOfEra = days - era * 146'097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// A civil instant as microseconds since 1970-01-01 00:00 of the same reckoning.
constexpr int64_t civilMicros(int year, int month, int day, int hour, int minute, int second,
                              int64_t micros = 0) {
  return daysFromCivil(year, month, day) * kMicrosPerDay +
         ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + micros;
}

// The program's clock: the machine's local time plus an offset that setTime
// moves. With system sync on, setTime also sets the machine's clock (UTC).
class Clock {
 public:
  explicit Clock(TimeSource& source);

  // "hh:mm:ss", rounded to the nearest second (23:59:59.5 gives 00:00:00).
  std::string timeText();
  // The same text for an instant of the clock already read (nowMicros).
  static std::string timeTextAt(int64_t clockMicros);
  // How long from the instant until that text shows its next second: it
  // rounds, so it changes at each half second (never 0: a full second then).
  static int64_t microsUntilTextChanges(int64_t clockMicros);
  // "mm-dd-yyyy" of the instant itself (not rounded).
  std::string dateText();
  // Takes h[h]{:|.}m[m]{:|.}s[s]; sets the time of day with zero hundredths,
  // keeping the date. The seconds, or the minutes and seconds, may be left
  // out ("12", "12:30") and then count as 0. A bad text raises
  // "Illegal function call" and changes nothing.
  void setTime(std::string_view text);

  // CLOCK = system: from now on setTime also sets the machine's clock to the
  // time shown less `hourOffset` hours (the receiver's UTC). A refusal is
  // ignored.
  void enableSystemSync(double hourOffset);

  // The civil instant the clock shows, in microseconds (see TimeSource).
  int64_t nowMicros();

  TimeSource& source() { return source_; }

 private:
  TimeSource& source_;
  int64_t offsetMicros_ = 0;
  bool systemSync_ = false;
  double hourOffset_ = 0;
};

}  // namespace fixlog
