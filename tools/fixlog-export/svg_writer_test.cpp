#include "svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(SvgWriter, ScaleBarLengths) {
  EXPECT_EQ(scaleBarMetres(0.5), 1);
  EXPECT_EQ(scaleBarMetres(7), 5);
  // 199 and 200 straddle a step: a bar exactly as long as the limit is allowed.
  EXPECT_EQ(scaleBarMetres(199), 100);
  EXPECT_EQ(scaleBarMetres(200), 200);
  EXPECT_EQ(scaleBarMetres(4999), 2000);
  EXPECT_EQ(scaleBarMetres(2.5e6), 2e6);
}

TEST(SvgWriter, ProjectionInMetres) {
  const LocalProjection projection{60, 10};
  // A degree of latitude is about 111.2 km; of longitude at 60 degrees half that.
  EXPECT_NEAR(projection.northMetres({61, 10}), 111195, 1);
  EXPECT_NEAR(projection.eastMetres({60, 11}), 55597, 1);
  EXPECT_NEAR(projection.eastMetres({60, 10}), 0, 1e-9);
}

TrackPoint at(double latitude, double longitude, const std::string& tag = "") {
  TrackPoint point;
  point.position = {latitude, longitude};
  point.tag = tag;
  return point;
}

// A track across the 180th meridian is as wide as it is, not the Earth's way
// round: its two ends a few metres either side of the centre.
TEST(SvgWriter, ATrackAcrossThe180thMeridianKeepsItsWidth) {
  Survey survey;
  survey.segments = {{at(-17, 179.9999), at(-17, -179.9999)}};
  const TrackExtent extent = trackExtent(survey, 1);
  EXPECT_NEAR(extent.widthMetres, 21.3, 0.1);
  EXPECT_NEAR(std::fabs(extent.projection.centreLongitude), 180, 1e-9);
  EXPECT_NEAR(extent.projection.eastMetres(survey.segments[0][0].position), -10.6, 0.1);
  EXPECT_NEAR(extent.projection.eastMetres(survey.segments[0][1].position), 10.6, 0.1);
  // Away from it nothing changes: the span as given is the narrower.
  survey.segments = {{at(48, -123.001), at(48, -122.999)}};
  EXPECT_NEAR(trackExtent(survey, 1).projection.centreLongitude, -123, 1e-9);
}

// Whatever the extent, from metres to a continent, the track stays on the page.
TEST(SvgWriter, FitsThePageWhateverTheExtent) {
  // Spread 0 puts all three records on one spot, so scaling by the extent must cope with an extent
  // of zero.
  for (double spread : {0.0, 0.00001, 0.01, 1.0, 40.0}) {
    Survey survey;
    survey.name = "S";
    // Two segments, because a pair of points is expected as a polyline and a lone point as a
    // circle.
    survey.segments = {{at(48, -123), at(48 + spread, -123 + 2 * spread)},
                       {at(48 - spread, -123 - spread, "A")}};
    std::ostringstream out;
    writeSvg(survey, out);
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_string(out.str().c_str()));
    const pugi::xml_node root = svg.child("svg");
    const double width = root.attribute("width").as_double();
    const double height = root.attribute("height").as_double();
    const pugi::xml_node track = root.find_child_by_attribute("g", "class", "track");
    ASSERT_TRUE(track.child("polyline"));
    std::istringstream points(track.child("polyline").attribute("points").value());
    double x, y;
    char comma;
    int count = 0;
    // Each pass reads one "x,y" pair; the loop ends when no further pair can be read.
    while (points >> x >> comma >> y) {
      ++count;
      EXPECT_GT(x, 0);
      EXPECT_LT(x, width);
      EXPECT_GT(y, 0);
      EXPECT_LT(y, height);
    }
    // Without this count, an empty or unreadable points list would skip the bounds checks and
    // pass.
    EXPECT_EQ(count, 2) << spread;
    EXPECT_TRUE(track.child("circle")) << "the lone record";
    const pugi::xml_node tags = root.find_child_by_attribute("g", "class", "tags");
    EXPECT_STREQ(tags.child_value("text"), "A");
    const pugi::xml_node scale = root.find_child_by_attribute("g", "class", "scale");
    // The label is expected as the last child but one of the group.
    EXPECT_TRUE(std::string(scale.last_child().previous_sibling().child_value()).ends_with(" m"));
    EXPECT_TRUE(root.find_child_by_attribute("g", "class", "north"));
    EXPECT_TRUE(root.find_child_by_attribute("g", "class", "ends").child("rect"));
  }
}

}  // namespace
}  // namespace fixlog::exporter
