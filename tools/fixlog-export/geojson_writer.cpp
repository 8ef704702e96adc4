#include "geojson_writer.h"

#include <cmath>
#include <cstdlib>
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

json pointFeature(const TrackPoint& point) {
  json properties = {{"time", timeOf(point)},
                     {"local_time", point.time ? json(localText(*point.time)) : json(nullptr)},
                     {"file", utf8Text(point.file)},
                     {"line", point.line}};
  if (!point.tag.empty()) properties["tag"] = utf8Text(point.tag);
  // The quality row's fields, numbers as numbers.
  for (const std::string& column : kQualityColumns) {
    auto it = point.quality.find(column);
    if (it == point.quality.end() || it->second.empty()) continue;
    char* end = nullptr;
    const double number = std::strtod(it->second.c_str(), &end);
    const bool numeric =
        *end == '\0' && column != "station" && column != "status" && column != "mode";
    properties[column] = numeric ? json(number) : json(utf8Text(it->second));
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
  for (const Segment& segment : survey.segments) {
    if (segment.size() < 2) {
      points.push_back(pointFeature(segment.front()));
      continue;
    }
    json line = json::array();
    json lineTimes = json::array();
    for (const TrackPoint& point : segment) {
      line.push_back(coordinates(point));
      lineTimes.push_back(timeOf(point));
      if (!point.tag.empty()) points.push_back(pointFeature(point));
    }
    lines.push_back(line);
    times.push_back(lineTimes);
  }
  json features = json::array();
  if (!lines.empty()) {
    const bool single = lines.size() == 1;
    json properties = {{"name", utf8Text(survey.name)}, {"coordTimes", single ? times[0] : times}};
    if (!survey.header.empty()) properties["header"] = utf8Text(survey.header);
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
