#include "kml_writer.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(KmlWriter, TrackPlacemarkAndTagPlacemarks) {
  std::ostringstream out;
  writeKml(testing::sampleSurvey(), out);
  pugi::xml_document kml;
  ASSERT_TRUE(kml.load_string(out.str().c_str()));
  const pugi::xml_node document = kml.child("kml").child("Document");
  EXPECT_STREQ(document.child_value("description"), "Harbour <survey> & \"co\"");
  const pugi::xml_node track = document.child("Placemark");
  const pugi::xml_node geometries = track.child("MultiGeometry");
  ASSERT_TRUE(geometries);
  std::vector<std::string> kinds;
  for (pugi::xml_node geometry : geometries.children()) kinds.push_back(geometry.name());
  EXPECT_EQ(kinds, (std::vector<std::string>{"LineString", "Point", "LineString", "Point"}));
  EXPECT_EQ(std::string(geometries.child("LineString").child_value("coordinates")).substr(0, 23),
            "-123.4644000,48.3919500");

  std::vector<std::string> tags;
  for (pugi::xml_node placemark : document.children("Placemark")) {
    if (placemark.child("Point")) tags.push_back(placemark.child_value("name"));
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"BUOY 7", "Pier, \"old\" caf\xc3\xa9"}));
  EXPECT_STREQ(track.next_sibling("Placemark").child("TimeStamp").child_value("when"),
               "1995-12-21T18:45:02Z");
}

}  // namespace
}  // namespace fixlog::exporter
