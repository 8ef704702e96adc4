/*
 * Runs writeCsv on the sample survey and checks its text row by row: the header, positions with
 * and without a time, quoting and segment numbers.
 */
#include "csv_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(CsvWriter, ARowPerPositionGroup) {
  std::ostringstream out;
  writeCsv(testing::sampleSurvey(), out);
  std::istringstream rows(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);) {
    // getline splits at the LF and leaves the CR, which must be there before it is cut off.
    ASSERT_TRUE(line.ends_with('\r')) << line;
    line.pop_back();
    lines.push_back(line);
  }
  // A header and eight positions; a fatal check, since the indexes below reach lines[8].
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "file,line,latitude,longitude,local_time,utc_time,tag,segment");
  EXPECT_EQ(lines[1], "S.000,2,48.3919500,-123.4644000,,,,1");
  EXPECT_EQ(lines[3],
            "S.000,3,48.3950333,-123.4633333,1995-12-21T10:45:02-08:00,1995-12-21T18:45:02Z,BUOY "
            "7,1");
  // The pause and the file change start segments 2 and 3.
  EXPECT_TRUE(lines[5].starts_with("S.000,6,") && lines[5].ends_with(",2")) << lines[5];
  // The tag's comma and quotes force a quoted field with doubled quotes.
  EXPECT_EQ(lines[7],
            "S.001,2,-5.2041700,-8.6083300,1995-12-21T10:46:01-08:00,1995-12-21T18:46:01Z,"
            "\"Pier, \"\"old\"\" caf\xc3\xa9\",3");
  // An hour without a record: segment 4.
  EXPECT_TRUE(lines[8].ends_with(",4")) << lines[8];
}

}  // namespace
}  // namespace fixlog::exporter
