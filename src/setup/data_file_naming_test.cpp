/*
 * Sets a fake clock to chosen local times and compares whole names, then checks the day count and
 * February's length directly.
 */
#include "setup/data_file_naming.h"

#include <gtest/gtest.h>

#include "testing/fake_time.h"

namespace fixlog {
namespace {

TEST(DataFileNaming, AutomaticNameIsDayYearHourTensOfMinute) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* name;
  };
  // 10 April 1996 is day 31 + 29 + 31 + 10 = 101; with year 96, hour 10 and the first digit of
  // minute 19 that makes 10196101.
  const Case cases[] = {
      {1996, 2, 14, 14, 35, 20, "04596143"},  // day 45
      {1996, 12, 31, 9, 5, 59, "36696090"},   // 1996 divides by 4: day 366
      {1996, 3, 1, 0, 0, 0, "06196000"},      // after a 29-day February
      {1997, 3, 1, 23, 59, 59, "06097235"},   // after a 28-day February
      {1996, 4, 10, 10, 19, 0, "10196101"},   // three-digit day
      {2026, 1, 5, 7, 59, 59, "00526075"},    // leading zeros
  };
  for (const Case& c : cases) {
    FakeTimeSource time;
    time.setLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
    Clock clock(time);
    EXPECT_EQ(makeAutomaticName(clock), c.name) << c.year << "-" << c.month << "-" << c.day;
  }
}

// 2000 has 29 days in February with or without a century rule; 2100 is the year that tells the two
// apart.
TEST(DataFileNaming, DayOfYearUsesOnlyTheDivisibleByFourRule) {
  EXPECT_EQ(dayOfYear(1, 1, 1996), 1);
  EXPECT_EQ(dayOfYear(12, 31, 1996), 366);
  EXPECT_EQ(dayOfYear(12, 31, 1997), 365);
  EXPECT_EQ(dayOfYear(12, 31, 2100), 366);  // no century rule
  EXPECT_EQ(monthLengths(2000)[1], 29);
  EXPECT_EQ(monthLengths(1999)[1], 28);
}

}  // namespace
}  // namespace fixlog
