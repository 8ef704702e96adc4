/*
 * Writes the shared sample survey as KML, loads it again and checks the track, its segments and
 * the tag placemarks. The first Placemark is taken to be the track, which holds because the writer
 * appends it before those of the tags.
 */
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
  EXPECT_STREQ(kml.child("kml").attribute("xmlns:gx").value(), "http://www.google.com/kml/ext/2.2");
  // One gx:Track a segment, each with a time for every position it holds;
  // the positions without a time are not on the track.
  const pugi::xml_node segments = track.child("gx:MultiTrack");
  // Several timed segments are needed for this node; a survey with one has its gx:Track directly
  // in the placemark.
  ASSERT_TRUE(segments);
  EXPECT_STREQ(segments.child_value("gx:interpolate"), "0");
  std::vector<size_t> whens, coords;
  for (pugi::xml_node segment : segments.children("gx:Track")) {
    whens.push_back(
        std::distance(segment.children("when").begin(), segment.children("when").end()));
    coords.push_back(
        std::distance(segment.children("gx:coord").begin(), segment.children("gx:coord").end()));
  }
  EXPECT_EQ(whens, (std::vector<size_t>{2, 1, 2, 1}));
  // Equal counts matter because a viewer pairs times and coordinates by position alone.
  EXPECT_EQ(coords, whens);
  const pugi::xml_node first = segments.child("gx:Track");
  EXPECT_STREQ(first.child_value("when"), "1995-12-21T18:45:01Z");
  EXPECT_STREQ(first.child_value("gx:coord"), "-123.4644000 48.3933500 0");

  std::vector<std::string> tags;
  for (pugi::xml_node placemark : document.children("Placemark")) {
    // The track's placemark has no Point child, which keeps its name out of the tags.
    if (placemark.child("Point")) tags.push_back(placemark.child_value("name"));
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"BUOY 7", "Pier, \"old\" caf\xc3\xa9"}));
  // The local 10:45:02 of the record, given in UTC.
  EXPECT_STREQ(track.next_sibling("Placemark").child("TimeStamp").child_value("when"),
               "1995-12-21T18:45:02Z");
}

}  // namespace
}  // namespace fixlog::exporter
