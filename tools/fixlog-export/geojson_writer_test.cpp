/*
 * Writes the shared sample survey as GeoJSON, parses the text again and checks the features in the
 * order they were written: the track first, then the points in recording order. Comparing parsed
 * values keeps the test independent of spacing and key order.
 */
#include "geojson_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(GeoJsonWriter, MultiLineStringTagPointsAndLonePoints) {
  std::ostringstream out;
  writeGeoJson(testing::sampleSurvey(), out);
  const auto collection = nlohmann::json::parse(out.str());
  EXPECT_EQ(collection["type"], "FeatureCollection");
  EXPECT_FALSE(collection.contains("crs"));
  const auto& features = collection["features"];
  ASSERT_EQ(features.size(), 5u);  // the track, two lone records, two tags

  const auto& track = features[0];
  EXPECT_EQ(track["geometry"]["type"], "MultiLineString");
  const auto& lines = track["geometry"]["coordinates"];
  // The sample has four segments, but two hold a single record, so two lines remain.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[0][0], nlohmann::json::parse("[-123.4644, 48.39195]"));  // longitude first
  EXPECT_EQ(track["properties"]["header"], "Harbour <survey> & \"co\"");
  // The first position has no time; its null keeps coordTimes in step with the coordinates, so
  // index 1 is the second vertex.
  EXPECT_EQ(track["properties"]["coordTimes"][0][1], "1995-12-21T18:45:01Z");
  EXPECT_TRUE(track["properties"]["coordTimes"][0][0].is_null());

  // Tags and the records alone in their segment, in recording order.
  EXPECT_EQ(features[2]["geometry"]["type"], "Point");
  EXPECT_FALSE(features[2]["properties"].contains("tag"));
  EXPECT_EQ(features[2]["properties"]["line"], 6);
  const auto& buoy = features[1];
  EXPECT_EQ(buoy["properties"]["tag"], "BUOY 7");
  EXPECT_EQ(buoy["properties"]["time"], "1995-12-21T18:45:02Z");
  EXPECT_EQ(buoy["properties"]["local_time"], "1995-12-21T10:45:02");
  EXPECT_EQ(buoy["properties"]["file"], "S.000");
  EXPECT_EQ(buoy["properties"]["line"], 3);
  EXPECT_EQ(features[3]["properties"]["tag"], "Pier, \"old\" caf\xc3\xa9");
  EXPECT_FALSE(features[4]["properties"].contains("tag"));
}

}  // namespace
}  // namespace fixlog::exporter
