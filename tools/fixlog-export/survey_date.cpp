/*
 * Converts between calendar dates, clock times and seconds since 1970, and works out which day a
 * record's bare time of day belongs to. A first day can come from an automatic file name by way of
 * nearestDay(); SurveyClock then carries the date forward from record to record. Rows that hold
 * their own UTC date go through stampOfRow() instead. Both ways yield a Stamp in which local time
 * is UTC plus the offset, rounded to whole seconds. Text that does not parse gives an empty
 * optional.
 */
#include "survey_date.h"

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "setup/data_file_naming.h"

namespace fixlog::exporter {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kHalfDay = kSecondsPerDay / 2;

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Expects digits that are already checked; the callers pass at most four, so the value cannot
// overflow.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The month indexes the table, so it must be 1 to 12; both callers test that first.
int gregorianMonthLength(int year, int month) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : lengths[month - 1];
}

}  // namespace

// The recorder's own calendar arithmetic, on the exporter's date type.
int64_t daysFromCivil(const CivilDate& date) {
  return fixlog::daysFromCivil(date.year, date.month, date.day);
}

CivilDate civilFromDays(int64_t days) {
  // The qualifier matters: without it the function would call itself.
  const fixlog::CivilDate date = fixlog::civilFromDays(days);
  return {date.year, date.month, date.day};
}

std::optional<CivilDate> parseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return std::nullopt;
  CivilDate date{number(year), number(month), number(day)};
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > gregorianMonthLength(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::optional<Stamp> stampOfRow(std::string_view date, std::string_view time, double hourOffset) {
  const std::optional<CivilDate> day = parseIsoDate(date);
  if (!day || time.size() < 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
  const std::string_view whole = time.substr(0, 8);
  const std::string_view fraction = time.substr(8);
  if (!fraction.empty() && (fraction[0] != '.' || fraction.size() < 2)) return std::nullopt;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (whole[i] < '0' || whole[i] > '9') return std::nullopt;
  }
  // Taking substr(1) of an empty view would throw, hence the 0 for a time without a fraction.
  for (char c : fraction.substr(fraction.empty() ? 0 : 1)) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto two = [&whole](size_t at) { return (whole[at] - '0') * 10 + (whole[at + 1] - '0'); };
  if (two(0) > 23 || two(3) > 59 || two(6) > 59) return std::nullopt;
  Stamp stamp;
  stamp.utc = daysFromCivil(*day) * 86400 + two(0) * 3600 + two(3) * 60 + two(6);
  stamp.local = stamp.utc + std::llround(hourOffset * 3600);
  if (!fraction.empty()) stamp.fraction = std::string(fraction.substr(1));
  return stamp;
}

std::string isoDateTime(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Integer division truncates towards zero, so a time before 1970 has to borrow a day: -1 becomes
  // day -1, second 86399.
  if (rest < 0) rest += kSecondsPerDay, --days;
  const CivilDate date = civilFromDays(days);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

std::optional<ClockReading> automaticNameTime(std::string_view baseName) {
  if (baseName.size() != 8 || !allDigits(baseName)) return std::nullopt;
  const int dayNumber = number(baseName.substr(0, 3));
  const int twoDigitYear = number(baseName.substr(3, 2));
  const int hour = number(baseName.substr(5, 2));
  const int tenMinutes = number(baseName.substr(7, 1));
  const int year = twoDigitYear >= 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
  if (hour > 23 || tenMinutes > 5 || dayNumber < 1) return std::nullopt;
  // The recorder counted the day with its own month lengths; count back the same way.
  int day = dayNumber;
  int month = 1;
  // For 04596143, day 45 of 1996, taking off January's 31 leaves 14 February. A day number past
  // the year's end comes out as month 13, which is rejected below before it can index the month
  // table.
  for (int length : fixlog::monthLengths(year)) {
    if (day <= length) break;
    day -= length;
    ++month;
  }
  if (month > 12 || day > gregorianMonthLength(year, month)) return std::nullopt;
  return ClockReading{{year, month, day}, hour * 3600 + tenMinutes * 600};
}

CivilDate nearestDay(const ClockReading& reading, const TimeOfDay& time) {
  const int difference = time.secondsOfDay() - reading.secondsOfDay;
  // A reading at 23:50 and a record at 00:02 differ by -85680 s, so the record falls on the next
  // day. At exactly twelve hours the reading's day stands.
  const int shift = difference < -kHalfDay ? 1 : difference > kHalfDay ? -1 : 0;
  return civilFromDays(daysFromCivil(reading.date) + shift);
}

SurveyClock::SurveyClock(const CivilDate& firstDay, double hourOffset)
    : day_(daysFromCivil(firstDay)),
      offsetSeconds_(static_cast<int64_t>(std::llround(hourOffset * 3600))) {}

Stamp SurveyClock::stamp(const TimeOfDay& time) {
  const int seconds = time.secondsOfDay();
  // Calls must come in recording order, as each is compared with the one before. After 23:59:58,
  // 00:00:03 is 3 < 86398 - 43200, so the day moves on; it never moves back.
  if (previous_ && seconds < *previous_ - kHalfDay) ++day_;
  previous_ = seconds;
  const int64_t local = day_ * kSecondsPerDay + seconds;
  return {local, local - offsetSeconds_};
}

}  // namespace fixlog::exporter
