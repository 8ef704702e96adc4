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

// Every digit of a quality row's position; seven decimals of the data file's.
json coordinates(const TrackPoint& point) {
  if (point.quality.count("latitude")) {
    return json::array({point.position.longitude, point.position.latitude});
  }
  return json::array({rounded(point.position.longitude), rounded(point.position.latitude)});
}

json timeOf(const TrackPoint& point) {
  return point.time ? json(utcText(*point.time)) : json(nullptr);
}

// A quality field as JSON: numbers as numbers, texts (and the station's
// leading zeros) as texts, null when the row has none.
json qualityValue(const TrackPoint& point, const std::string& column) {
  auto it = point.quality.find(column);
  if (it == point.quality.end() || it->second.empty()) return nullptr;
  char* end = nullptr;
  const double number = std::strtod(it->second.c_str(), &end);
  const bool numeric =
      *end == '\0' && column != "station" && column != "status" && column != "mode";
  if (!numeric) return json(utf8Text(it->second));
  // Counts stay whole numbers.
  if (it->second.find_first_of(".eE") == std::string::npos) return json(std::llround(number));
  return json(number);
}

json pointFeature(const TrackPoint& point) {
  json properties = {{"time", timeOf(point)},
                     {"local_time", point.time ? json(localText(*point.time)) : json(nullptr)},
                     {"file", utf8Text(point.file)},
                     {"line", point.line}};
  if (!point.tag.empty()) properties["tag"] = utf8Text(point.tag);
  for (const std::string& column : kQualityColumns) {
    json value = qualityValue(point, column);
    if (!value.is_null()) properties[column] = std::move(value);
  }
  return {{"type", "Feature"},
          {"geometry", {{"type", "Point"}, {"coordinates", coordinates(point)}}},
          {"properties", properties}};
}

}  // namespace

void writeGeoJson(const Survey& survey, std::ostream& out) {
  json lines = json::array();
  json times = json::array();
  json points = json::array();  // in recording order: tags, and records alone in a segment
  // With quality rows, each field also as an array beside coordTimes, a value a vertex.
  bool withQuality = false;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) withQuality = withQuality || !point.quality.empty();
  }
  std::map<std::string, json> fieldLines;
  for (const Segment& segment : survey.segments) {
    if (segment.size() < 2) {
      points.push_back(pointFeature(segment.front()));
      continue;
    }
    json line = json::array();
    json lineTimes = json::array();
    std::map<std::string, json> lineFields;
    for (const TrackPoint& point : segment) {
      line.push_back(coordinates(point));
      lineTimes.push_back(timeOf(point));
      if (withQuality) {
        for (const std::string& column : kQualityColumns) {
          lineFields[column].push_back(qualityValue(point, column));
        }
      }
      if (!point.tag.empty()) points.push_back(pointFeature(point));
    }
    lines.push_back(line);
    times.push_back(lineTimes);
    for (auto& [column, values] : lineFields) fieldLines[column].push_back(std::move(values));
  }
  json features = json::array();
  if (!lines.empty()) {
    const bool single = lines.size() == 1;
    json properties = {{"name", utf8Text(survey.name)}, {"coordTimes", single ? times[0] : times}};
    if (!survey.header.empty()) properties["header"] = utf8Text(survey.header);
    for (auto& [column, values] : fieldLines) properties[column] = single ? values[0] : values;
    features.push_back({{"type", "Feature"},
                        {"geometry",
                         {{"type", single ? "LineString" : "MultiLineString"},
                          {"coordinates", single ? lines[0] : lines}}},
                        {"properties", properties}});
  }
  features.insert(features.end(), points.begin(), points.end());
  const json collection = {{"type", "FeatureCollection"}, {"features", features}};
  out << collection.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
}

}  // namespace fixlog::exporter
