/*
 * Checks the date arithmetic at its edges: leap years, days before 1970, midnight in both
 * directions and offsets that are not whole hours. Expected values are mostly written as dates and
 * times, so a failure can be read without converting seconds. The SurveyClock tests depend on call
 * order, because a clock remembers the last time it was given.
 */
#include "survey_date.h"

#include <gtest/gtest.h>

namespace fixlog::exporter {
namespace {

TEST(CivilDates, DaysAndBackAcrossLeapRules) {
  EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
  // 30 years of 365 days, 7 leap days from 1972 to 1996, then 31 + 29 days of 2000: 10950 + 7 +
  // 60.
  EXPECT_EQ(daysFromCivil({2000, 3, 1}), 11017);
  for (const CivilDate date : {CivilDate{1996, 2, 29}, CivilDate{1900, 3, 1},
                               CivilDate{2024, 12, 31}, CivilDate{1969, 12, 31}}) {
    EXPECT_EQ(civilFromDays(daysFromCivil(date)), date);
  }
  EXPECT_EQ(isoDateTime(daysFromCivil({1995, 12, 21}) * 86400 + 10 * 3600 + 45 * 60 + 3),
            "1995-12-21T10:45:03");
  // A negative count must borrow from the day before instead of printing negative fields.
  EXPECT_EQ(isoDateTime(-1), "1969-12-31T23:59:59");
}

TEST(CivilDates, IsoDatesMustBeRealDays) {
  EXPECT_EQ(parseIsoDate("2024-02-29"), (CivilDate{2024, 2, 29}));
  // In turn: no leap year, a century that is not one, months out of range, fields of the wrong
  // width, a trailing character and no text at all.
  for (const char* bad : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-1-10",
                          "24-01-10", "2024-01-10x", ""}) {
    EXPECT_FALSE(parseIsoDate(bad).has_value()) << bad;
  }
}

// The names the recorder makes, back to the day and ten minutes they were made in.
TEST(AutomaticName, DayOfYearYearAndTenMinutes) {
  // Day 61 of 1996 and day 60 of 1997 are both 1 March, which shows the leap day being counted.
  // The year 24 lies below 80 and so reads as 2024.
  struct Case {
    const char* name;
    CivilDate date;
    int secondsOfDay;
  } cases[] = {
      {"04596143", {1996, 2, 14}, 14 * 3600 + 30 * 60},
      {"36696090", {1996, 12, 31}, 9 * 3600},
      {"06196000", {1996, 3, 1}, 0},
      {"06097235", {1997, 3, 1}, 23 * 3600 + 50 * 60},
      {"10196101", {1996, 4, 10}, 10 * 3600 + 10 * 60},
      {"35824155", {2024, 12, 23}, 15 * 3600 + 50 * 60},
  };
  for (const Case& c : cases) {
    const auto reading = automaticNameTime(c.name);
    ASSERT_TRUE(reading.has_value()) << c.name;
    EXPECT_EQ(reading->date, c.date) << c.name;
    EXPECT_EQ(reading->secondsOfDay, c.secondsOfDay) << c.name;
  }
  // A word, seven and nine digits, day 0, day 367, hour 24, a tenth-of-an-hour digit of 6 and a
  // letter among the digits.
  for (const char* other : {"SURVEY", "0459614", "045961430", "00096143", "36797143", "04596243",
                            "04596146", "0459614A"}) {
    EXPECT_FALSE(automaticNameTime(other).has_value()) << other;
  }
}

TEST(FirstDay, TheDayNearestAClockReadingOnEitherSide) {
  const ClockReading named{{1996, 2, 14}, 23 * 3600 + 50 * 60};
  EXPECT_EQ(nearestDay(named, {23, 55, 0}), (CivilDate{1996, 2, 14}));
  EXPECT_EQ(nearestDay(named, {23, 45, 0}), (CivilDate{1996, 2, 14}));  // clocks differ a little
  EXPECT_EQ(nearestDay(named, {0, 2, 0}), (CivilDate{1996, 2, 15}));    // past midnight
  const ClockReading midnight{{2024, 6, 2}, 0};
  // 86398 s after the reading is more than half a day, so the day before is nearer.
  EXPECT_EQ(nearestDay(midnight, {23, 59, 58}), (CivilDate{2024, 6, 1}));  // a clock a little ahead
  const ClockReading changed{{1996, 3, 1}, 1 * 3600};
  EXPECT_EQ(nearestDay(changed, {0, 30, 0}), (CivilDate{1996, 3, 1}));
  EXPECT_EQ(nearestDay(changed, {1, 0, 5}), (CivilDate{1996, 3, 1}));  // a little after the change
  EXPECT_EQ(nearestDay(changed, {22, 0, 0}), (CivilDate{1996, 2, 29}));
}

TEST(SurveyClock, NextDayWhenTimeGoesBackMoreThanTwelveHours) {
  SurveyClock clock({1995, 12, 31}, -8);
  const int64_t day = daysFromCivil({1995, 12, 31}) * 86400;
  EXPECT_EQ(clock.stamp({23, 59, 58}).local, day + 86398);
  const Stamp next = clock.stamp({0, 0, 3});
  EXPECT_EQ(isoDateTime(next.local), "1996-01-01T00:00:03");
  EXPECT_EQ(isoDateTime(next.utc), "1996-01-01T08:00:03");
  // Going back twelve hours or less is the same day (a receiver that reset).
  EXPECT_EQ(isoDateTime(clock.stamp({12, 0, 3}).local), "1996-01-01T12:00:03");
  // Exactly 43200 s back, the limit itself, which does not count as a new day. The next line goes
  // back by one second more.
  EXPECT_EQ(isoDateTime(clock.stamp({0, 0, 3}).local), "1996-01-01T00:00:03");
  EXPECT_EQ(isoDateTime(clock.stamp({0, 0, 2}).local), "1996-01-01T00:00:02");
}

// UTC is the local time less the offset, minutes and all, across midnight
// either way: the inverse of what the recorder wrote.
TEST(SurveyClock, OffsetsOfWholeHalfAndQuarterHours) {
  const struct {
    double offset;
    TimeOfDay local;
    const char* utc;
  } cases[] = {
      {10, {5, 0, 0}, "2023-12-31T19:00:00"},     {5.5, {5, 0, 0}, "2023-12-31T23:30:00"},
      {5.5, {22, 30, 4}, "2024-01-01T17:00:04"},  {-3.5, {22, 30, 0}, "2024-01-02T02:00:00"},
      {-3.5, {0, 0, 0}, "2024-01-01T03:30:00"},   {5.75, {0, 15, 0}, "2023-12-31T18:30:00"},
      {12.75, {0, 0, 0}, "2023-12-31T11:15:00"},  {12.75, {12, 44, 0}, "2023-12-31T23:59:00"},
      {-9.5, {14, 30, 0}, "2024-01-02T00:00:00"}, {-9.5, {0, 0, 0}, "2024-01-01T09:30:00"},
  };
  for (const auto& c : cases) {
    // A new clock for each case, so that no earlier time can push the day on.
    SurveyClock clock({2024, 1, 1}, c.offset);
    EXPECT_EQ(isoDateTime(clock.stamp(c.local).utc), c.utc) << c.offset;
  }
}

}  // namespace
}  // namespace fixlog::exporter
