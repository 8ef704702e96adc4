#include "recorder/data_file.h"

#include <gtest/gtest.h>

#include "recorder/notice_line.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(DataFile, ExtensionHasThreeDigitsAndGoesOnPast999) {
  const std::pair<float, const char*> cases[] = {
      {0, "000"}, {9, "009"}, {10, "010"}, {99, "099"}, {100, "100"}, {999, "999"}, {1000, "1000"}};
  for (auto [number, text] : cases) EXPECT_EQ(extensionText(number), text) << number;
}

// The next file: its number one up, its name the same base with that number.
TEST(DataFile, NextNameKeepsTheBase) {
  RecorderHarness h;
  FileNaming& naming = h.recorder.state.naming;
  const struct {
    const char* from;
    float number;
    const char* to;
  } cases[] = {
      {"ABCDEFGH.000", 0, "ABCDEFGH.001"}, {"SURVEY.000", 0, "SURVEY.001"},
      {"04596143.009", 9, "04596143.010"}, {"A.B.000", 0, "A.B.001"},
      {"SURVEY.999", 999, "SURVEY.1000"},  {"SURVEY.1000", 1000, "SURVEY.1001"},
  };
  for (const auto& c : cases) {
    naming.dataFileName = c.from;
    naming.fileNumber = c.number;
    EXPECT_EQ(h.recorder.dataFile.moveToNextName(), c.from);
    EXPECT_EQ(naming.fileNumber, c.number + 1) << c.from;
    EXPECT_EQ(naming.dataFileName, c.to);
  }
}

// A survey already under the name is kept: renamed to its backup with its
// bytes, logged and said on row 17, and the new file starts empty.
TEST(DataFile, OpeningOverAnEarlierSurveyKeepsItAsABackup) {
  RecorderHarness h;
  h.files.setFile("SURVEY.000", "yesterday's records\r\n");
  h.files.setFile("SURVEY.000.~1~", "the day before\r\n");
  h.recorder.state.naming.dataFileName = "SURVEY.000";
  h.recorder.dataFile.open();
  EXPECT_EQ(h.files.contents("SURVEY.000.~2~"), "yesterday's records\r\n");
  EXPECT_EQ(h.files.contents("SURVEY.000.~1~"), "the day before\r\n");
  EXPECT_EQ(h.files.contents("SURVEY.000"), "");
  ASSERT_TRUE(h.recorder.dataFile.isOpen());
  EXPECT_EQ(h.logSink.events(),
            (std::vector<std::string>{"backup SURVEY.000 existed: kept as SURVEY.000.~2~",
                                      "file opened SURVEY.000"}));
  EXPECT_EQ(h.row(17), "SURVEY.000 existed: kept as SURVEY.000.~2~");

  // The next file, new, takes the notice away.
  h.recorder.state.naming.dataFileName = "SURVEY.001";
  h.recorder.dataFile.open();
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::keptBackup));
  EXPECT_EQ(h.row(17), "");
}

// A survey that cannot be kept is not emptied either: the open fails.
TEST(DataFile, ASurveyThatCannotBeKeptStopsTheOpen) {
  RecorderHarness h;
  h.files.setFile("SURVEY.000", "records\r\n");
  h.files.failRename("SURVEY.000", "Permission denied");
  h.recorder.state.naming.dataFileName = "SURVEY.000";
  EXPECT_THROW(h.recorder.dataFile.open(), OperationError);
  EXPECT_EQ(h.files.contents("SURVEY.000"), "records\r\n");
  EXPECT_FALSE(h.recorder.dataFile.isOpen());
}

// Every way a data file closes takes its quality file with it: a file that a
// failure ended before its first byte goes, with a quality file that holds
// nothing yet either; every other close keeps both, the quality file with at
// least its header.
TEST(DataFile, TheQualityFileClosesWithItsDataFile) {
  const std::string header = std::string(kQualityHeader) + "\r\n";
  const struct {
    const char* what;
    bool written;
    void (*close)(DataFile&);
    bool kept;
  } cases[] = {
      {"close", false, [](DataFile& f) { f.close(); }, true},
      {"close quietly", true, [](DataFile& f) { f.closeQuietly(); }, true},
      {"failure after a write", true, [](DataFile& f) { EXPECT_FALSE(f.closeAfterFailure()); },
       true},
      {"failure before any write", false, [](DataFile& f) { EXPECT_TRUE(f.closeAfterFailure()); },
       false},
  };
  for (const auto& c : cases) {
    RecorderHarness h;
    h.recorder.state.naming.dataFileName = "SURVEY.000";
    DataFile& file = h.recorder.dataFile;
    file.open();
    ASSERT_TRUE(file.hasQualityFile()) << c.what;
    if (c.written) file.write("48.39195 ");
    c.close(file);
    EXPECT_FALSE(file.isOpen()) << c.what;
    EXPECT_FALSE(file.hasQualityFile()) << c.what;
    EXPECT_EQ(h.files.exists("SURVEY.000"), c.kept) << c.what;
    EXPECT_EQ(h.files.exists("SURVEY.000.csv"), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(h.files.contents("SURVEY.000"), c.written ? "48.39195 " : "") << c.what;
      EXPECT_EQ(h.files.contents("SURVEY.000.csv"), header) << c.what;
    }
  }
}

// Only the data file is the record: its deletion is watched at every line
// end, the quality file's is not.
TEST(DataFile, OnlyTheDataFileIsWatchedForDeletion) {
  RecorderHarness h;
  h.recorder.state.naming.dataFileName = "SURVEY.000";
  h.recorder.dataFile.open();
  ASSERT_NE(h.files.lastOpened("SURVEY.000"), nullptr);
  ASSERT_NE(h.files.lastOpened("SURVEY.000.csv"), nullptr);
  EXPECT_FALSE(h.files.lastOpened("SURVEY.000")->companion);
  EXPECT_TRUE(h.files.lastOpened("SURVEY.000.csv")->companion);
}

// A quality row that cannot be written stops the quality file, which row 17
// and the log say; the data file, the record, goes on. The next data file's
// quality file starts again and takes the notice away.
TEST(DataFile, AFailedQualityWriteStopsOnlyTheQualityFile) {
  RecorderHarness h;
  h.recorder.state.naming.dataFileName = "SURVEY.000";
  DataFile& file = h.recorder.dataFile;
  file.open();
  file.endLine("a");
  h.files.failNextSync(failure::kDiskFull);
  QualityRow row;
  row.text = "1,row";
  h.recorder.state.quality.heldRows.push_back(row);
  file.endLine("b");
  EXPECT_FALSE(file.hasQualityFile());
  EXPECT_EQ(h.row(17), "SURVEY.000.csv stopped (Disk full): the data file goes on");
  EXPECT_EQ(h.logSink.events().back(),
            "quality SURVEY.000.csv: Disk full; no more quality rows for this data file");
  file.endLine("c");
  EXPECT_EQ(h.files.contents("SURVEY.000"), "a\r\nb\r\nc\r\n");

  file.close();
  file.moveToNextName();
  file.open();
  EXPECT_TRUE(file.hasQualityFile());
  EXPECT_EQ(h.row(17), "");
}

// A line's items and its end: the items wait, the end goes with the last item
// and makes the line durable; the quality row numbers follow the line ends.
TEST(DataFile, ItemsThenTheLineEnd) {
  RecorderHarness h;
  h.recorder.state.naming.dataFileName = "SURVEY.000";
  DataFile& file = h.recorder.dataFile;
  file.open();
  file.write("48.39195 -123.46440 ");
  EXPECT_EQ(h.recorder.state.quality.dataFileLines, 0u);
  file.endLine("104502");
  file.endLine();
  EXPECT_EQ(h.files.contents("SURVEY.000"), "48.39195 -123.46440 104502\r\n\r\n");
  EXPECT_EQ(h.recorder.state.quality.dataFileLines, 2u);
}

}  // namespace
}  // namespace fixlog
