#include "gpx_writer.h"

#include <pugixml.hpp>

#include "export_text.h"
#include "quality_reader.h"

namespace fixlog::exporter {
namespace {

std::string qualityField(const TrackPoint& point, const char* key) {
  return std::string(point.quality.field(key));
}

// The text goes in raw; pugixml escapes markup characters when it saves.
void addText(pugi::xml_node node, const char* name, const std::string& text) {
  if (!text.empty()) node.append_child(name).text() = text.c_str();
}

// A station id as GPX has it: 0 to 1023, no leading zeros.
std::string stationText(const std::string& station) {
  // "0120" becomes "120" and "0000" becomes "0", while "1024", "-1" and "12.5" give nothing. The
  // limit of four digits also keeps std::stoi in range.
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
  // A tagged record without a time still becomes a waypoint, just without this element.
  if (point.time) node.append_child("time").text() = utcText(*point.time).c_str();
  addText(node, "geoidheight", qualityField(point, "geoid_separation"));
  if (waypoint) {
    node.append_child("name").text() = utf8Text(point.tag).c_str();
    node.append_child("desc").text() = sourceText(point).c_str();
  }
  // Without a quality row there is no fix element at all, rather than one that claims a kind of
  // fix.
  if (point.quality.empty()) return;
  addText(node, "fix", gpxFixOf(point.quality));
  const std::string satellites = qualityField(point, "satellites");
  // Digits pass through a number and back to drop leading zeros, "08" to "8"; other text gives no
  // element.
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

// Prints a node as the document around it would, `depth` levels in.
void printNode(pugi::xml_node node, std::ostream& out, unsigned depth) {
  node.print(out, "  ", pugi::format_default, pugi::encoding_utf8, depth);
}

}  // namespace

// The track points are printed one at a time, each from a document of its
// own: a day's points as one document would be a dozen nodes each, several
// times the memory of the survey itself. The frame around them is written
// as the document would print it.
void writeGpx(const Survey& survey, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<gpx version=\"1.1\" creator=\"" << creatorText()
      << "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
         "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";

  pugi::xml_document head;
  pugi::xml_node metadata = head.append_child("metadata");
  metadata.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) {
    metadata.append_child("desc").text() = utf8Text(survey.header).c_str();
  }
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.tag.empty()) continue;
      addPoint(head, "wpt", point, true);
    }
  }
  for (pugi::xml_node node : head.children()) printNode(node, out, 1);

  out << "  <trk>\n";
  pugi::xml_document track;
  track.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) track.append_child("desc").text() = utf8Text(survey.header).c_str();
  for (pugi::xml_node node : track.children()) printNode(node, out, 2);
  // Only timed positions are track points (see Survey::untimedCount).
  for (const Segment& segment : survey.segments) {
    bool open = false;
    for (const TrackPoint& point : segment) {
      if (!point.time) continue;
      if (!open) out << "    <trkseg>\n";
      open = true;
      pugi::xml_document trackPoint;
      addPoint(trackPoint, "trkpt", point);
      printNode(trackPoint.first_child(), out, 3);
    }
    if (open) out << "    </trkseg>\n";
  }
  out << "  </trk>\n</gpx>\n";
}

}  // namespace fixlog::exporter
