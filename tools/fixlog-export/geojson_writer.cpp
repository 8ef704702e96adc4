#include "geojson_writer.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "export_text.h"
#include "quality_reader.h"

namespace fixlog::exporter {
namespace {

using nlohmann::json;

// Seven decimals, so that the shortest form of the number is also short.
double rounded(double degrees) {
  return std::round(degrees * 1e7) / 1e7;
}

// Every digit of a quality row's position (which the reader took for the
// point's); seven decimals of the data file's, also where the row's fields
// are empty.
json coordinates(const TrackPoint& point) {
  if (numberIn(point.quality, "latitude") && numberIn(point.quality, "longitude")) {
    return json::array({point.position.longitude, point.position.latitude});
  }
  return json::array({rounded(point.position.longitude), rounded(point.position.latitude)});
}

json timeOf(const TrackPoint& point) {
  return point.time ? json(utcText(*point.time)) : json(nullptr);
}

// A quality field as JSON, of its column's one type: counts and codes as
// whole numbers, measures as real numbers (1 as 1.0, so that a GIS types the
// field Real however the receiver wrote it), letters and the station (with
// its leading zeros) as texts; null when the row has none or it is no number.
json qualityValue(const TrackPoint& point, const std::string& column) {
  const std::string text(point.quality.field(column));
  if (text.empty()) return nullptr;
  if (column == "station" || column == "status" || column == "mode") {
    return json(utf8Text(text));
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(number)) return nullptr;
  const bool whole =
      column == "quality" || column == "fix" || column == "satellites" || column == "averaged";
  if (whole) return json(std::llround(number));
  return json(number);
}

// Each property has one type in every feature (or is missing), so a GIS
// types it once: numbers as Real or Integer, texts as String.
json pointFeature(const TrackPoint& point, int segment) {
  json properties = {{"time", timeOf(point)},
                     {"local_time", point.time ? json(localText(*point.time)) : json(nullptr)},
                     {"file", utf8Text(point.file)},
                     {"line", point.line},
                     {"segment", segment},
                     {"tag", point.tag.empty() ? json(nullptr) : json(utf8Text(point.tag))}};
  for (const std::string& column : kQualityColumns) {
    json value = qualityValue(point, column);
    if (!value.is_null()) properties[column] = std::move(value);
  }
  return {{"type", "Feature"},
          {"geometry", {{"type", "Point"}, {"coordinates", coordinates(point)}}},
          {"properties", properties}};
}

// JSON text as nlohmann prints it with an indent of one blank, each line
// `depth` blanks further in (a printed string holds no line feed of its own).
std::string dumped(const json& value, size_t depth) {
  const std::string text = value.dump(1, ' ', false, json::error_handler_t::replace);
  const std::string indent(depth, ' ');
  std::string out = indent;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

}  // namespace

// The features are printed one at a time into the collection's text where
// its empty list of them would be: a day's features as one JSON value are
// several gigabytes.
void writeGeoJson(const Survey& survey, std::ostream& out) {
  // One Point a position, in recording order, its segment numbered from 1:
  // a single geometry type, so that GDAL and the GIS built on it read the
  // file as one typed layer; the track is the points joined by segment.
  json collection = {{"type", "FeatureCollection"}, {"name", utf8Text(survey.name)}};
  if (!survey.header.empty()) collection["description"] = utf8Text(survey.header);
  collection["features"] = json::array();
  const std::string frame = dumped(collection, 0);
  const std::string list = "\n \"features\": []";
  const size_t at = frame.find(list) + list.size() - 1;
  out << frame.substr(0, at);
  int segmentNumber = 0;
  bool first = true;
  for (const Segment& segment : survey.segments) {
    ++segmentNumber;
    for (const TrackPoint& point : segment) {
      out << (first ? "\n" : ",\n") << dumped(pointFeature(point, segmentNumber), 2);
      first = false;
    }
  }
  out << (first ? "" : "\n ") << frame.substr(at) << "\n";
}

}  // namespace fixlog::exporter
