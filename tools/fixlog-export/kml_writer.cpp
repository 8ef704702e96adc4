#include "kml_writer.h"

#include <pugixml.hpp>

#include "export_text.h"

namespace fixlog::exporter {
namespace {

std::string coordinateText(const TrackPoint& point) {
  return degreesText(point.position.longitude) + "," + degreesText(point.position.latitude);
}

void addGeometry(pugi::xml_node parent, const Segment& segment) {
  if (segment.size() == 1) {
    parent.append_child("Point").append_child("coordinates").text() =
        coordinateText(segment.front()).c_str();
    return;
  }
  pugi::xml_node line = parent.append_child("LineString");
  line.append_child("tessellate").text() = "1";
  std::string coordinates;
  for (const TrackPoint& point : segment) {
    if (!coordinates.empty()) coordinates += ' ';
    coordinates += coordinateText(point);
  }
  line.append_child("coordinates").text() = coordinates.c_str();
}

}  // namespace

void writeKml(const Survey& survey, std::ostream& out) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node kml = document.append_child("kml");
  kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
  pugi::xml_node folder = kml.append_child("Document");
  folder.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) {
    folder.append_child("description").text() = utf8Text(survey.header).c_str();
  }
  pugi::xml_node style = folder.append_child("Style");
  style.append_attribute("id") = "track";
  pugi::xml_node lineStyle = style.append_child("LineStyle");
  lineStyle.append_child("color").text() = "ffbf5f1f";  // aabbggrr
  lineStyle.append_child("width").text() = "3";

  if (survey.pointCount() > 0) {
    pugi::xml_node track = folder.append_child("Placemark");
    track.append_child("name").text() = utf8Text(survey.name).c_str();
    track.append_child("styleUrl").text() = "#track";
    pugi::xml_node geometries =
        survey.segments.size() > 1 ? track.append_child("MultiGeometry") : track;
    for (const Segment& segment : survey.segments) addGeometry(geometries, segment);
  }
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.tag.empty()) continue;
      pugi::xml_node placemark = folder.append_child("Placemark");
      placemark.append_child("name").text() = utf8Text(point.tag).c_str();
      placemark.append_child("description").text() = sourceText(point).c_str();
      if (point.time) {
        placemark.append_child("TimeStamp").append_child("when").text() =
            utcText(*point.time).c_str();
      }
      placemark.append_child("Point").append_child("coordinates").text() =
          coordinateText(point).c_str();
    }
  }
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace fixlog::exporter
