#include "gpx_writer.h"

#include <pugixml.hpp>

#include "export_text.h"

namespace fixlog::exporter {
namespace {

void addPoint(pugi::xml_node parent, const char* name, const TrackPoint& point) {
  pugi::xml_node node = parent.append_child(name);
  node.append_attribute("lat") = degreesText(point.position.latitude).c_str();
  node.append_attribute("lon") = degreesText(point.position.longitude).c_str();
  if (point.time) node.append_child("time").text() = utcText(*point.time).c_str();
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
      addPoint(gpx, "wpt", point);
      pugi::xml_node waypoint = gpx.last_child();
      waypoint.append_child("name").text() = utf8Text(point.tag).c_str();
      waypoint.append_child("desc").text() = sourceText(point).c_str();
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
