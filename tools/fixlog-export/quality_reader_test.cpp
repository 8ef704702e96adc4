/*
 * Checks quality rows from CSV text through to the finished GPX. Two usable rows for S.000 are
 * parsed, attached to the sample survey and then either written out or filtered. The rows differ
 * in both fix and HDOP, so each limit can be seen to act by how many points remain.
 */
#include "quality_reader.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "gpx_writer.h"
#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

// Column order matters just for the rows below, since the parser finds values by these names.
const std::string kHeader =
    "line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,vdop,"
    "altitude,geoid_separation,correction_age,station,sigma_latitude,sigma_longitude,"
    "sigma_altitude,tag,averaged,sd_north,sd_east\r\n";

// S.000's records: line 3 is tagged BUOY 7, line 6 the last.
const std::string kRows =
    kHeader +
    "3,1995-12-21,18:45:02.00,48.39503333333,-123.46333333333,4,A,D,3,14,0.7,1.3,1.1,12.3,"
    "-17.0,1.5,0123,0.010,0.007,0.020,BUOY 7,,,\r\n"
    "6,1995-12-21,18:45:10.00,48.398400000,-123.460000000,1,A,A,3,8,2.5,3.1,1.9,13.0,-17.0,,,"
    ",,,\"a, \"\"quoted\"\" tag\",,,\r\n"
    "x,,,,,\r\n";

TEST(QualityReader, RowsByLineWithQuotedFields) {
  // Three rows follow the header, but the one whose line is "x" has no usable number, which leaves
  // two.
  const QualityRows rows = parseQualityFile(kRows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(3).at("latitude"), "48.39503333333");
  // The leading zero survives because fields are kept as text.
  EXPECT_EQ(rows.at(3).at("station"), "0123");
  EXPECT_EQ(rows.at(6).at("tag"), "a, \"quoted\" tag");
  // An empty field is still present under its column name, so at() finds it instead of throwing.
  EXPECT_EQ(rows.at(6).at("correction_age"), "");
  EXPECT_EQ(qualityPathOf("dir/S.000"), "dir/S.000.csv");
}

TEST(QualityReader, RecordsTakeTheirRowsFullPositionAndGpxFields) {
  Survey survey = testing::sampleSurvey();
  attachQuality(survey, {{"S.000", parseQualityFile(kRows)}});
  const TrackPoint& tagged = survey.segments[0][2];
  ASSERT_EQ(tagged.tag, "BUOY 7");
  EXPECT_EQ(tagged.quality.at("quality"), "4");
  // The data line holds 4823.702, that is 48 degrees and 23.702 minutes or about 48.3950333; the
  // row supplies the further digits compared here.
  EXPECT_DOUBLE_EQ(tagged.position.latitude, 48.39503333333);
  // Groups that carry no time, and S.001's records, have no row.
  EXPECT_TRUE(survey.segments[0][0].quality.empty());
  // Only S.000 is in the map given to attachQuality, so a record of S.001 finds no file entry.
  EXPECT_TRUE(survey.segments[2][0].quality.empty());

  std::ostringstream out;
  writeGpx(survey, out);
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_string(out.str().c_str()));
  const pugi::xml_node waypoint = gpx.child("gpx").child("wpt");
  EXPECT_STREQ(waypoint.attribute("lat").value(), "48.39503333333");
  EXPECT_STREQ(waypoint.child_value("ele"), "12.3");
  EXPECT_STREQ(waypoint.child_value("fix"), "dgps");
  EXPECT_STREQ(waypoint.child_value("sat"), "14");
  // The station is "0123" in the row, but the GPX element holds a number and so loses the zero.
  EXPECT_STREQ(waypoint.child_value("dgpsid"), "123");
  // The schema's order: name before fix.
  EXPECT_STREQ(waypoint.child("name").next_sibling("desc").next_sibling().name(), "fix");
}

TEST(QualityReader, FiltersKeepOnlyRecordsThatMeetThem) {
  const struct {
    std::optional<int> minFix;
    std::optional<double> maxHdop;
    size_t kept;
  } cases[] = {
      {fixLevelNamed("fixed"), std::nullopt, 1},
      {fixLevelNamed("gps"), std::nullopt, 2},
      {std::nullopt, 1.0, 1},
      {std::nullopt, 3.0, 2},
      {fixLevelNamed("dgps"), 3.0, 1},
  };
  for (const auto& c : cases) {
    Survey survey = testing::sampleSurvey();
    attachQuality(survey, {{"S.000", parseQualityFile(kRows)}});
    filterByQuality(survey, {c.minFix, c.maxHdop});
    EXPECT_EQ(survey.pointCount(), c.kept);
  }
  EXPECT_EQ(fixLevelNamed("rtk"), std::nullopt);
  // Quality 1 leaves the decision to the `fix` column, while 0 and 5 decide by themselves.
  EXPECT_EQ(gpxFixOf({{"quality", "1"}, {"fix", "2"}}), "2d");
  EXPECT_EQ(gpxFixOf({{"quality", "0"}}), "none");
  EXPECT_EQ(gpxFixOf({{"quality", "5"}}), "dgps");
  EXPECT_EQ(gpxFixOf({}), "");
}

}  // namespace
}  // namespace fixlog::exporter
