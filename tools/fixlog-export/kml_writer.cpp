#include "kml_writer.h"

#include <pugixml.hpp>
#include <vector>

#include "export_text.h"

namespace fixlog::exporter {
namespace {

std::string coordinateText(const TrackPoint& point) {
  return longitudeText(point) + "," + latitudeText(point);
}

// One segment as a gx:Track: a <when> for every timed position, then their
// <gx:coord>s in the same order, so Google Earth's time slider can play it.
void addTrack(pugi::xml_node parent, const Segment& segment) {
  pugi::xml_node track = parent.append_child("gx:Track");
  track.append_child("altitudeMode").text() = "clampToGround";
  for (const TrackPoint& point : segment) {
    if (point.time) track.append_child("when").text() = utcText(*point.time).c_str();
  }
  for (const TrackPoint& point : segment) {
    if (!point.time) continue;
    const std::string coord = longitudeText(point) + " " + latitudeText(point) + " 0";
    track.append_child("gx:coord").text() = coord.c_str();
  }
}

bool hasTime(const Segment& segment) {
  for (const TrackPoint& point : segment) {
    if (point.time) return true;
  }
  return false;
}

}  // namespace

void writeKml(const Survey& survey, std::ostream& out) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node kml = document.append_child("kml");
  kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
  kml.append_attribute("xmlns:gx") = "http://www.google.com/kml/ext/2.2";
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

  // Only timed positions are on the track (see Survey::untimedCount); a
  // segment of none is left out.
  std::vector<const Segment*> timed;
  for (const Segment& segment : survey.segments) {
    if (hasTime(segment)) timed.push_back(&segment);
  }
  if (!timed.empty()) {
    pugi::xml_node track = folder.append_child("Placemark");
    track.append_child("name").text() = utf8Text(survey.name).c_str();
    track.append_child("styleUrl").text() = "#track";
    pugi::xml_node tracks = track;
    if (timed.size() > 1) {
      tracks = track.append_child("gx:MultiTrack");
      tracks.append_child("altitudeMode").text() = "clampToGround";
      // Segments stay apart: no line is drawn across a pause or a gap.
      tracks.append_child("gx:interpolate").text() = "0";
    }
    for (const Segment* segment : timed) addTrack(tracks, *segment);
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
