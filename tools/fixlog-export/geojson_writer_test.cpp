#include "geojson_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

// One Point a position, in recording order, every property of one type in
// every feature: one layer of Points for GDAL, its fields typed.
TEST(GeoJsonWriter, APointForEveryPositionWithTypedProperties) {
  std::ostringstream out;
  writeGeoJson(testing::sampleSurvey(), out);
  const auto collection = nlohmann::json::parse(out.str());
  EXPECT_EQ(collection["type"], "FeatureCollection");
  EXPECT_EQ(collection["name"], "S");
  EXPECT_EQ(collection["description"], "Harbour <survey> & \"co\"");
  EXPECT_FALSE(collection.contains("crs"));
  const auto& features = collection["features"];
  ASSERT_EQ(features.size(), 8u);
  for (const auto& feature : features) {
    EXPECT_EQ(feature["geometry"]["type"], "Point");
    EXPECT_TRUE(feature["properties"]["line"].is_number_integer());
    EXPECT_TRUE(feature["properties"]["segment"].is_number_integer());
    EXPECT_TRUE(feature["properties"]["tag"].is_null() || feature["properties"]["tag"].is_string());
  }
  EXPECT_EQ(features[0]["geometry"]["coordinates"], nlohmann::json::parse("[-123.4644, 48.39195]"));
  EXPECT_TRUE(features[0]["properties"]["time"].is_null());  // the first group of line 2
  const auto& buoy = features[2]["properties"];
  EXPECT_EQ(buoy["tag"], "BUOY 7");
  EXPECT_EQ(buoy["time"], "1995-12-21T18:45:02Z");
  EXPECT_EQ(buoy["local_time"], "1995-12-21T10:45:02-08:00");
  EXPECT_EQ(buoy["file"], "S.000");
  EXPECT_EQ(buoy["line"], 3);
  EXPECT_EQ(buoy["segment"], 1);
  EXPECT_EQ(features[4]["properties"]["segment"], 2);  // after the pause
  EXPECT_EQ(features[6]["properties"]["tag"], "Pier, \"old\" caf\xc3\xa9");
}

// A quality row whose position fields are empty leaves the data file's
// position, rounded as any other (not 48.391949999999994).
TEST(GeoJsonWriter, AnEmptyQualityPositionKeepsTheFilesRoundedOne) {
  Survey survey = testing::sampleSurvey();
  survey.segments[0][0].quality = {{"latitude", ""}, {"longitude", ""}, {"hdop", "1.2"}};
  std::ostringstream out;
  writeGeoJson(survey, out);
  EXPECT_EQ(nlohmann::json::parse(out.str())["features"][0]["geometry"]["coordinates"],
            nlohmann::json::parse("[-123.4644, 48.39195]"));
}

// Quality fields keep one type a column whatever the receiver wrote:
// measures real (an HDOP of 1 too), counts whole, the station a text.
TEST(GeoJsonWriter, QualityFieldsOfOneTypeAColumn) {
  Survey survey = testing::sampleSurvey();
  survey.segments[0][2].quality = {{"hdop", "1"},        {"satellites", "08"}, {"station", "0123"},
                                   {"altitude", "12.3"}, {"quality", "4"},     {"sd_east", "x"}};
  std::ostringstream out;
  writeGeoJson(survey, out);
  const auto properties = nlohmann::json::parse(out.str())["features"][2]["properties"];
  EXPECT_TRUE(properties["hdop"].is_number_float());
  EXPECT_EQ(properties["hdop"], 1.0);
  EXPECT_NE(out.str().find("\"hdop\": 1.0"), std::string::npos);
  EXPECT_EQ(properties["satellites"], 8);
  EXPECT_EQ(properties["station"], "0123");
  EXPECT_EQ(properties["quality"], 4);
  EXPECT_FALSE(properties.contains("sd_east"));  // no number: left out
}

}  // namespace
}  // namespace fixlog::exporter
