// GPX, KML and GeoJSON print their points a few at a time, the text around
// them by hand: what they print must be what the whole file read back as one
// document prints, to the byte.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "geojson_writer.h"
#include "gpx_writer.h"
#include "kml_writer.h"
#include "quality_reader.h"
#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

std::string xmlReprinted(const std::string& text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration));
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

std::string jsonReprinted(const std::string& text) {
  return nlohmann::json::parse(text).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) +
         "\n";
}

// The sample survey; with its quality rows; with one segment; without a
// header; and with no point at all.
std::vector<Survey> surveys() {
  Survey sample = testing::sampleSurvey();
  Survey withRows = sample;
  attachQuality(withRows,
                {{"S.000", parseQualityFile("line,date,time,altitude,quality,fix,hdop\r\n"
                                            "3,1995-12-21,18:45:02.5,12.3,4,3,0.7\r\n")}});
  Survey oneSegment = sample;
  oneSegment.segments.resize(1);
  Survey noHeader = sample;
  noHeader.header.clear();
  Survey empty = sample;
  empty.segments.clear();
  return {sample, withRows, oneSegment, noHeader, empty};
}

TEST(PrintedWriters, PrintWhatOneDocumentWould) {
  const struct {
    const char* format;
    std::function<void(const Survey&, std::ostream&)> write;
    std::function<std::string(const std::string&)> reprinted;
  } writers[] = {{"gpx", writeGpx, xmlReprinted},
                 {"kml", writeKml, xmlReprinted},
                 {"geojson", writeGeoJson, jsonReprinted}};
  const std::vector<Survey> cases = surveys();
  for (const auto& writer : writers) {
    for (size_t k = 0; k < cases.size(); ++k) {
      std::ostringstream out;
      writer.write(cases[k], out);
      EXPECT_EQ(out.str(), writer.reprinted(out.str())) << writer.format << " survey " << k;
    }
  }
}

}  // namespace
}  // namespace fixlog::exporter
