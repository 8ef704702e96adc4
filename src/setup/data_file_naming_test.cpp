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

TEST(DataFileNaming, DayOfYearUsesOnlyTheDivisibleByFourRule) {
  EXPECT_EQ(dayOfYear(1, 1, 1996), 1);
  EXPECT_EQ(dayOfYear(12, 31, 1996), 366);
  EXPECT_EQ(dayOfYear(12, 31, 1997), 365);
  EXPECT_EQ(dayOfYear(12, 31, 2100), 366);  // no century rule
  EXPECT_EQ(monthLengths(2000)[1], 29);
  EXPECT_EQ(monthLengths(1999)[1], 28);
}

TEST(DataFileNaming, ExtensionHasThreeDigitsAndGoesOnPast999) {
  const std::pair<float, const char*> cases[] = {
      {0, "000"}, {9, "009"}, {10, "010"}, {99, "099"}, {100, "100"}, {999, "999"}, {1000, "1000"}};
  for (auto [number, text] : cases) EXPECT_EQ(extensionText(number), text) << number;
}

TEST(DataFileNaming, NextNameKeepsTheBase) {
  RecorderState state;
  const struct {
    const char* from;
    float number;
    const char* to;
  } cases[] = {
      {"ABCDEFGH.000", 1, "ABCDEFGH.001"},  {"SURVEY.000", 1, "SURVEY.001"},
      {"04596143.009", 10, "04596143.010"}, {"A.B.000", 1, "A.B.001"},
      {"SURVEY.999", 1000, "SURVEY.1000"},  {"SURVEY.1000", 1001, "SURVEY.1001"},
  };
  for (const auto& c : cases) {
    state.naming.dataFileName = c.from;
    state.naming.fileNumber = c.number;
    nameNextFile(state.naming);
    EXPECT_EQ(state.naming.dataFileName, c.to);
  }
}

}  // namespace
}  // namespace fixlog
