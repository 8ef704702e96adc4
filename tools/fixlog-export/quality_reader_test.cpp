#include "quality_reader.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "export_text.h"
#include "gpx_writer.h"
#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

// 24 columns. A row needs a field for each, so the rows below pad with commas where a value is
// absent.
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
    "x,,,,,\r\n"
    "7,1995-12-21,18:45:1\r\n";  // cut short: no row

TEST(QualityReader, RowsByLineWithQuotedFields) {
  const QualityRows rows = parseQualityFile(kRows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.of(3).at(0).field("latitude"), "48.39503333333");
  EXPECT_EQ(rows.of(3).at(0).field("station"), "0123");
  EXPECT_EQ(rows.of(6).at(0).field("tag"), "a, \"quoted\" tag");
  EXPECT_EQ(rows.of(6).at(0).field("correction_age"), "");
  EXPECT_EQ(qualityPathOf("dir/S.000"), "dir/S.000.csv");
}

TEST(QualityReader, RecordsTakeTheirRowsFullPositionAndGpxFields) {
  Survey survey = testing::sampleSurvey();
  attachQuality(survey, {{"S.000", parseQualityFile(kRows)}});
  const TrackPoint& tagged = survey.segments[0][2];
  ASSERT_EQ(tagged.tag, "BUOY 7");
  EXPECT_EQ(tagged.quality.field("quality"), "4");
  // The row's latitude, with all its decimals, has to reach the point's position too, not just its
  // quality fields.
  EXPECT_DOUBLE_EQ(tagged.position.latitude, 48.39503333333);
  // Groups that carry no time, and S.001's records, have no row.
  EXPECT_TRUE(survey.segments[0][0].quality.empty());
  EXPECT_TRUE(survey.segments[2][0].quality.empty());

  std::ostringstream out;
  writeGpx(survey, out);
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_string(out.str().c_str()));
  const pugi::xml_node waypoint = gpx.child("gpx").child("wpt");
  // The GPX attribute must show the digits as the row wrote them; going through a shorter number
  // format would lose some.
  EXPECT_STREQ(waypoint.attribute("lat").value(), "48.39503333333");
  EXPECT_STREQ(waypoint.child_value("ele"), "12.3");
  EXPECT_STREQ(waypoint.child_value("fix"), "dgps");
  EXPECT_STREQ(waypoint.child_value("sat"), "14");
  // The row's station is 0123, and the leading zero goes, since GPX holds this as a number.
  EXPECT_STREQ(waypoint.child_value("dgpsid"), "123");
  // The schema's order: name before fix.
  EXPECT_STREQ(waypoint.child("name").next_sibling("desc").next_sibling().name(), "fix");
}

// Every group of a line has its row, in order: each point its own time to
// the receiver's fraction, in GPX too. A line with fewer rows than groups (a
// recording from before) gives them to its last groups.
TEST(QualityReader, EveryGroupTakesItsOwnRowAndTime) {
  const std::string rows =
      kHeader +
      "2,1995-12-21,18:45:00.4,48.39195000,-123.46440000,,A,A,,,,,,,,,,,,,,,,\r\n"
      "2,1995-12-21,18:45:00.6,48.39335000,-123.46440000,,A,A,,,,,,,,,,,,,,,,\r\n"
      "3,1995-12-21,18:45:02,48.39503333,-123.46333333,,A,A,,,,,,,,,,,,,,,,\r\n";
  Survey survey = testing::sampleSurvey();
  attachQuality(survey, {{"S.000", parseQualityFile(rows)}});
  const Segment& first = survey.segments[0];
  ASSERT_TRUE(first[0].time);
  EXPECT_EQ(utcText(*first[0].time), "1995-12-21T18:45:00.4Z");
  EXPECT_EQ(localText(*first[0].time), "1995-12-21T10:45:00.4-08:00");
  EXPECT_EQ(utcText(*first[1].time), "1995-12-21T18:45:00.6Z");
  EXPECT_EQ(utcText(*first[2].time), "1995-12-21T18:45:02Z");

  std::ostringstream out;
  writeGpx(survey, out);
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_string(out.str().c_str()));
  const pugi::xml_node point = gpx.child("gpx").child("trk").child("trkseg").child("trkpt");
  EXPECT_STREQ(point.child_value("time"), "1995-12-21T18:45:00.4Z");
  EXPECT_STREQ(point.attribute("lat").value(), "48.39195000");

  Survey older = testing::sampleSurvey();
  const std::string oneRow =
      kHeader + "2,1995-12-21,18:45:01.00,48.39335,-123.4644,,A,A,,,,,,,,,,,,,,,,\r\n";
  attachQuality(older, {{"S.000", parseQualityFile(oneRow)}});
  EXPECT_TRUE(older.segments[0][0].quality.empty());
  EXPECT_FALSE(older.segments[0][0].time);
  EXPECT_EQ(utcText(*older.segments[0][1].time), "1995-12-21T18:45:01.00Z");
}

// The receiver's date comes from the first dated row, on the recorder's local clock.
TEST(QualityReader, TheFirstDatedRowGivesTheSurveysDate) {
  // S.000's first row has no date, so the reading must pass over it to the second. S.001 holds a
  // dated row as well, but comes later in the list of files.
  const std::map<std::string, QualityRows> rows = {
      {"S.001", parseQualityFile(kHeader + "1,2024-06-02,02:00:00,1,2,,,,,,,,,,,,,,,,,,,\r\n")},
      {"S.000", parseQualityFile(kHeader + "1,,,1,2,,,,,,,,,,,,,,,,,,,\r\n"
                                           "2,2024-06-01,03:30:15.5,1,2,,,,,,,,,,,,,,,,,,,\r\n")}};
  const auto reading = firstRowReading(rows, {"S.000", "S.001"}, -8);
  ASSERT_TRUE(reading);
  // 03:30:15.5 UTC on 1 June, less 8 hours, is 19:30:15 on 31 May: the date steps back over the
  // month's end and the half second is dropped.
  EXPECT_EQ(reading->date, (CivilDate{2024, 5, 31}));
  EXPECT_EQ(reading->secondsOfDay, 19 * 3600 + 30 * 60 + 15);
  EXPECT_FALSE(firstRowReading({}, {"S.000"}, 0));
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
  // Filtering removes points, so each case starts from a whole survey.
  for (const auto& c : cases) {
    Survey survey = testing::sampleSurvey();
    attachQuality(survey, {{"S.000", parseQualityFile(kRows)}});
    filterByQuality(survey, {c.minFix, c.maxHdop});
    EXPECT_EQ(survey.pointCount(), c.kept);
  }
  EXPECT_EQ(fixLevelNamed("rtk"), std::nullopt);
  // With quality 1 the fix column decides, and 2 there gives 2d. Quality 0 and 5 settle the answer
  // without it.
  EXPECT_EQ(gpxFixOf({{"quality", "1"}, {"fix", "2"}}), "2d");
  EXPECT_EQ(gpxFixOf({{"quality", "0"}}), "none");
  EXPECT_EQ(gpxFixOf({{"quality", "5"}}), "dgps");
  EXPECT_EQ(gpxFixOf({}), "");
}

}  // namespace
}  // namespace fixlog::exporter
