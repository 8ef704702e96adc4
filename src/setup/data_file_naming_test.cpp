#include "setup/data_file_naming.h"

#include <gtest/gtest.h>

#include "recorder/notice_line.h"
#include "testing/fake_time.h"
#include "testing/recorder_harness.h"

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

// Backups are numbered one above the highest kept so far, whatever lies
// between; names that only look alike do not count.
TEST(DataFileNaming, BackupNameIsOneAboveTheHighestKept) {
  const struct {
    std::vector<std::string> present;
    const char* backup;
  } cases[] = {
      {{"SURVEY.000"}, "SURVEY.000.~1~"},
      {{"SURVEY.000", "SURVEY.000.~1~"}, "SURVEY.000.~2~"},
      {{"SURVEY.000", "SURVEY.000.~2~", "SURVEY.000.~9~"}, "SURVEY.000.~10~"},
      {{"SURVEY.000", "SURVEY.000.~x~", "SURVEY.000.~~", "SURVEY.001.~7~", "SURVEY.000.~3"},
       "SURVEY.000.~1~"},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    for (const std::string& name : c.present) files.setFile(name, "x");
    EXPECT_EQ(backupName(files, "SURVEY.000"), c.backup) << c.present.back();
  }
}

// A survey already under the name is kept: renamed to its backup with its
// bytes, logged and said on row 17, and the new file starts empty.
TEST(DataFileNaming, OpeningOverAnEarlierSurveyKeepsItAsABackup) {
  RecorderHarness h;
  h.files.setFile("SURVEY.000", "yesterday's records\r\n");
  h.files.setFile("SURVEY.000.~1~", "the day before\r\n");
  openDataFile(h.recorder, "SURVEY.000");
  EXPECT_EQ(h.files.contents("SURVEY.000.~2~"), "yesterday's records\r\n");
  EXPECT_EQ(h.files.contents("SURVEY.000.~1~"), "the day before\r\n");
  EXPECT_EQ(h.files.contents("SURVEY.000"), "");
  ASSERT_NE(h.recorder.dataFile, nullptr);
  EXPECT_EQ(h.logSink.events(),
            (std::vector<std::string>{"backup SURVEY.000 existed: kept as SURVEY.000.~2~",
                                      "file opened SURVEY.000"}));
  EXPECT_EQ(h.row(17), "SURVEY.000 existed: kept as SURVEY.000.~2~");

  // The next file, new, takes the notice away.
  openDataFile(h.recorder, "SURVEY.001");
  EXPECT_FALSE(noticeRaised(h.recorder, Notice::keptBackup));
  EXPECT_EQ(h.row(17), "");
}

// A survey that cannot be kept is not emptied either: the open fails.
TEST(DataFileNaming, ASurveyThatCannotBeKeptStopsTheOpen) {
  RecorderHarness h;
  h.files.setFile("SURVEY.000", "records\r\n");
  h.files.failRename("SURVEY.000", "Permission denied");
  EXPECT_THROW(openDataFile(h.recorder, "SURVEY.000"), OperationError);
  EXPECT_EQ(h.files.contents("SURVEY.000"), "records\r\n");
  EXPECT_EQ(h.recorder.dataFile, nullptr);
}

}  // namespace
}  // namespace fixlog
