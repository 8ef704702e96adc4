#include "recorder/quality_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fake_files.h"
#include "testing/fake_log.h"
#include "testing/fake_time.h"

namespace fixlog {
namespace {

TEST(QualityFile, SortsBesideItsDataFile) {
  EXPECT_EQ(qualityFileName("SURVEY.003"), "SURVEY.003.csv");
}

class QualityFileTest : public ::testing::Test {
 protected:
  QualityFileTest() { log.attach(sink, time, clock); }
  const FakeFileRecord& record() const { return *files.lastOpened("S.000.csv"); }
  std::string contents() const { return files.contents("S.000.csv"); }

  FakeFileSystem files;
  FakeTimeSource time;
  Clock clock{time};
  FakeLogSink sink;
  EventLog log;
  QualityFile quality{files, log, time};
  const std::string header = std::string(kQualityHeader) + "\r\n";
};

// Every row reaches the system at once; the syncs come at most once a
// second, the one a row waits for no later than the first pass after its
// second, and the close makes the rest durable.
TEST_F(QualityFileTest, RowsAreWrittenAtOnceAndSyncedAtMostOnceASecond) {
  quality.open("S.000");
  quality.writeRow("1,a");  // the first row: nothing synced for a second
  EXPECT_EQ(contents(), header + "1,a\r\n");
  EXPECT_EQ(record().syncPoints.size(), 1u);
  for (int row = 2; row <= 10; ++row) {  // ten rows a second
    time.advance(100'000);
    quality.writeRow(std::to_string(row) + ",b");
    quality.syncIfDue();
  }
  EXPECT_EQ(record().syncPoints.size(), 1u);  // 0.9 s since the sync
  EXPECT_EQ(contents().size(), header.size() + 5 + 9 * 5 + 1);
  time.advance(100'000);
  quality.syncIfDue();  // a quiet receiver: the pass a second on syncs
  ASSERT_EQ(record().syncPoints.size(), 2u);
  EXPECT_EQ(record().syncPoints.back(), contents().size());
  quality.syncIfDue();  // nothing new: no sync
  EXPECT_EQ(record().syncPoints.size(), 2u);
  time.advance(200'000);
  quality.writeRow("11,c");
  quality.close();  // within the second, but a close syncs
  EXPECT_EQ(record().syncPoints.size(), 3u);
  EXPECT_EQ(record().syncPoints.back(), contents().size());
  EXPECT_FALSE(record().open);
}

// A later sentence of the row's epoch rewrites the last row in place, longer
// or shorter; the file holds it once, and the next row follows it.
TEST_F(QualityFileTest, TheLastRowIsRewrittenInPlace) {
  quality.open("S.000");
  quality.writeRow("1,x,,");
  quality.rewriteLastRow("1,x,,");  // unchanged: not written again
  EXPECT_TRUE(record().rewrites.empty());
  quality.rewriteLastRow("1,x,0.4,1.2");
  EXPECT_EQ(contents(), header + "1,x,0.4,1.2\r\n");
  quality.rewriteLastRow("1,y,,");
  EXPECT_EQ(contents(), header + "1,y,,\r\n");
  quality.writeRow("2,z");
  quality.rewriteLastRow("2,zz");
  EXPECT_EQ(contents(), header + "1,y,,\r\n2,zz\r\n");
  quality.close();
  EXPECT_EQ(record().syncPoints.back(), contents().size());
}

// An existing file is kept as its backup; one a failed attempt made and
// never wrote goes with its unwritten data file.
TEST_F(QualityFileTest, BackupAndRemoval) {
  files.setFile("S.000.csv", "old");
  quality.keepEarlierFile("S.000");
  quality.open("S.000");
  EXPECT_EQ(files.contents("S.000.csv.~1~"), "old");
  quality.closeWithUnwrittenDataFile();
  EXPECT_FALSE(files.exists("S.000.csv"));
  quality.open("S.000");
  quality.close();  // kept: its header says what the columns are
  EXPECT_EQ(contents(), header);
}

// A quality file whose sync fails is given up; the log says so and further
// rows go nowhere.
TEST_F(QualityFileTest, AFailedSyncGivesTheFileUp) {
  quality.open("S.000");
  files.failNextSync(failure::kDeviceIoError);
  quality.writeRow("1,a");
  EXPECT_FALSE(quality.isOpen());
  quality.writeRow("2,b");
  EXPECT_EQ(contents(), header + "1,a\r\n");
  ASSERT_FALSE(sink.events().empty());
  EXPECT_EQ(sink.events().back(),
            "quality S.000.csv: Device I/O error; no more quality rows for this data file");
}

}  // namespace
}  // namespace fixlog
