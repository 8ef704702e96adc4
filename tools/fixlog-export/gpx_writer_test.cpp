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
  // Pause, file change, then an hour without a record.
  EXPECT_EQ(segmentSizes, (std::vector<size_t>{4, 1, 2, 1}));
  const pugi::xml_node first = track.child("trkseg").child("trkpt");
  EXPECT_STREQ(first.attribute("lat").value(), "48.3919500");
  EXPECT_STREQ(first.attribute("lon").value(), "-123.4644000");
  EXPECT_FALSE(first.child("time"));
  EXPECT_STREQ(first.next_sibling().child_value("time"), "1995-12-21T18:45:01Z");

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

}  // namespace
}  // namespace fixlog::exporter
