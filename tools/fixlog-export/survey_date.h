#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data_line.h"

namespace fixlog::exporter {

struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Days since 1970-01-01 in the proleptic Gregorian calendar, and back.
int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(int64_t days);

// "YYYY-MM-DD", a real calendar day.
std::optional<CivilDate> parseIsoDate(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS" of seconds since 1970-01-01 00:00 on the same clock.
std::string isoDateTime(int64_t seconds);

// A date and a time of day the recorder's own clock showed.
struct ClockReading {
  CivilDate date;
  int secondsOfDay = 0;
};

// The day and the start of the ten minutes an automatic base name DDDYYHHM
// was made in, by the recorder's calendar (every fourth year a leap year);
// YY from 80 on is 19YY, below 80 20YY. Empty for any other name.
std::optional<ClockReading> automaticNameTime(std::string_view baseName);

// The date that puts a record's time of day within twelve hours of a clock
// reading taken near it (the automatic name, shortly before the first record;
// the first file's last change, shortly after its last record), on either
// side: the two clocks may differ by a little either way.
CivilDate nearestDay(const ClockReading& reading, const TimeOfDay& time);

// Local time and UTC, in seconds since 1970-01-01 00:00 of each clock, and
// the fraction of the second as the receiver sent its digits ("25" for .25;
// empty for a whole second).
struct Stamp {
  int64_t local = 0;
  int64_t utc = 0;
  std::string fraction = {};
};

// A quality row's UTC date (YYYY-MM-DD) and time (hh:mm:ss[.ss]) as a stamp,
// local time the hours of `hourOffset` on; empty for a row without both.
std::optional<Stamp> stampOfRow(std::string_view date, std::string_view time, double hourOffset);

// Turns the local times of successive records into dates and UTC: a time
// that goes back by more than twelve hours from the one before is the next day.
class SurveyClock {
 public:
  SurveyClock(const CivilDate& firstDay, double hourOffset);
  Stamp stamp(const TimeOfDay& time);

 private:
  int64_t day_;
  int64_t offsetSeconds_;
  std::optional<int> previous_;
};

}  // namespace fixlog::exporter
