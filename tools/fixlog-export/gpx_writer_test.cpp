/*
 * Runs writeGpx on small surveys, parses the text back with pugixml and checks the tree, so the
 * layout of the text is free to change. One test takes the shared sample survey for segments,
 * waypoints and their order; the other builds a survey from source lines in order to get a segment
 * without a single time.
 */
#include "gpx_writer.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(GpxWriter, TrackSegmentsWaypointsAndDescription) {
  std::ostringstream out;
  writeGpx(testing::sampleSurvey(), out);
  pugi::xml_document gpx;
  // Everything below reads this tree, so text that does not parse ends the test here and is
  // printed whole.
  ASSERT_TRUE(gpx.load_string(out.str().c_str())) << out.str();
  const pugi::xml_node root = gpx.child("gpx");
  EXPECT_STREQ(root.attribute("version").value(), "1.1");
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.topografix.com/GPX/1/1");
  const pugi::xml_node track = root.child("trk");
  EXPECT_STREQ(track.child_value("desc"), "Harbour <survey> & \"co\"");

  std::vector<size_t> segmentSizes;
  for (pugi::xml_node segment : track.children("trkseg")) {
    segmentSizes.push_back(
        std::distance(segment.children("trkpt").begin(), segment.children("trkpt").end()));
  }
  // Pause, file change, then an hour without a record; the two positions
  // without a time in the first segment are not track points.
  EXPECT_EQ(segmentSizes, (std::vector<size_t>{2, 1, 2, 1}));
  // The first position with a time, not the first recorded. Degrees carry seven decimals: 48
  // degrees 23.601 minutes is 48 + 23.601 / 60 = 48.3933500.
  const pugi::xml_node first = track.child("trkseg").child("trkpt");
  EXPECT_STREQ(first.attribute("lat").value(), "48.3933500");
  EXPECT_STREQ(first.attribute("lon").value(), "-123.4644000");
  EXPECT_STREQ(first.child_value("time"), "1995-12-21T18:45:01Z");
  for (pugi::xml_node segment : track.children("trkseg")) {
    for (pugi::xml_node point : segment.children("trkpt")) {
      EXPECT_TRUE(point.child("time")) << point.attribute("lat").value();
    }
  }

  std::vector<std::string> names;
  for (pugi::xml_node waypoint : root.children("wpt"))
    names.push_back(waypoint.child_value("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"BUOY 7", "Pier, \"old\" caf\xc3\xa9"}));
  const pugi::xml_node pier = root.child("wpt").next_sibling("wpt");
  EXPECT_STREQ(pier.attribute("lat").value(), "-5.2041700");
  EXPECT_STREQ(pier.child_value("time"), "1995-12-21T18:46:01Z");
  // Waypoints come before the track, as the schema orders them.
  EXPECT_EQ(std::string(root.first_child().next_sibling().name()), "wpt");
}

// A segment whose positions all lack a time (positions only, then a pause)
// leaves no empty trkseg behind.
TEST(GpxWriter, ASegmentWithoutTimesIsNoTrackSegment) {
  SurveyOptions options;
  options.date.reading.date = {1995, 12, 21};
  options.hourOffset = -8;
  // The blank line is the pause: one position without a time before it, one timed position after
  // it.
  const Survey survey = buildSurvey(
      {testing::sourceFile("S.000",
                           {"header", "4823.517 -12327.864 ", "", "4823.601 -12327.864 104501"})},
      options, [](const std::string&, int, const std::string&) {});
  // Both counts must hold first, or the single trkseg below would prove nothing about a segment
  // being dropped.
  ASSERT_EQ(survey.segments.size(), 2u);
  EXPECT_EQ(survey.untimedCount(), 1u);
  std::ostringstream out;
  writeGpx(survey, out);
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_string(out.str().c_str()));
  const pugi::xml_node track = gpx.child("gpx").child("trk");
  ASSERT_EQ(std::distance(track.children("trkseg").begin(), track.children("trkseg").end()), 1);
  // 10:45:01 on the recorder's clock, less its offset of -8 hours, is 18:45:01 UTC.
  EXPECT_STREQ(track.child("trkseg").child("trkpt").child_value("time"), "1995-12-21T18:45:01Z");
}

}  // namespace
}  // namespace fixlog::exporter
