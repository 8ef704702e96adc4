#include "gpx_writer.h"

#include <pugixml.hpp>

#include "export_text.h"
#include "quality_reader.h"

namespace fixlog::exporter {
namespace {

std::string qualityField(const TrackPoint& point, const char* key) {
  return std::string(point.quality.field(key));
}

void addText(pugi::xml_node node, const char* name, const std::string& text) {
  if (!text.empty()) node.append_child(name).text() = text.c_str();
}

// A station id as GPX has it: 0 to 1023, no leading zeros.
std::string stationText(const std::string& station) {
  if (station.empty() || station.size() > 4 ||
      station.find_first_not_of("0123456789") != std::string::npos) {
    return {};
  }
  const int id = std::stoi(station);
  return id <= 1023 ? std::to_string(id) : std::string();
}

// The point's children in the order GPX's schema gives them; a waypoint's
// name and description between the time and the fix.
void addPoint(pugi::xml_node parent, const char* name, const TrackPoint& point,
              bool waypoint = false) {
  pugi::xml_node node = parent.append_child(name);
  node.append_attribute("lat") = latitudeText(point).c_str();
  node.append_attribute("lon") = longitudeText(point).c_str();
  addText(node, "ele", qualityField(point, "altitude"));
  if (point.time) node.append_child("time").text() = utcText(*point.time).c_str();
  addText(node, "geoidheight", qualityField(point, "geoid_separation"));
  if (waypoint) {
    node.append_child("name").text() = utf8Text(point.tag).c_str();
    node.append_child("desc").text() = sourceText(point).c_str();
  }
  if (point.quality.empty()) return;
  addText(node, "fix", gpxFixOf(point.quality));
  const std::string satellites = qualityField(point, "satellites");
  addText(node, "sat",
          satellites.empty() || satellites.find_first_not_of("0123456789") != std::string::npos
              ? std::string()
              : std::to_string(std::stoi(satellites)));
  addText(node, "hdop", qualityField(point, "hdop"));
  addText(node, "vdop", qualityField(point, "vdop"));
  addText(node, "pdop", qualityField(point, "pdop"));
  addText(node, "ageofdgpsdata", qualityField(point, "correction_age"));
  addText(node, "dgpsid", stationText(qualityField(point, "station")));
}

}  // namespace

void writeGpx(const Survey& survey, std::ostream& out) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node gpx = document.append_child("gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = creatorText().c_str();
  gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
  gpx.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  gpx.append_attribute("xsi:schemaLocation") =
      "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";

  pugi::xml_node metadata = gpx.append_child("metadata");
  metadata.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) {
    metadata.append_child("desc").text() = utf8Text(survey.header).c_str();
  }

  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.tag.empty()) continue;
      addPoint(gpx, "wpt", point, true);
    }
  }

  pugi::xml_node track = gpx.append_child("trk");
  track.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) track.append_child("desc").text() = utf8Text(survey.header).c_str();
  // Only timed positions are track points (see Survey::untimedCount).
  for (const Segment& segment : survey.segments) {
    pugi::xml_node trkseg;
    for (const TrackPoint& point : segment) {
      if (!point.time) continue;
      if (!trkseg) trkseg = track.append_child("trkseg");
      addPoint(trkseg, "trkpt", point);
    }
  }
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace fixlog::exporter
