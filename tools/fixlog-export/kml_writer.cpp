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

// Prints each child of `parent` as the document around it would, `depth` levels in.
void printChildren(pugi::xml_node parent, std::ostream& out, unsigned depth) {
  for (pugi::xml_node node : parent.children()) {
    node.print(out, "  ", pugi::format_default, pugi::encoding_utf8, depth);
  }
}

}  // namespace

// Each segment's track is printed from a document of its own, the frame
// around them written as one document would print it: a day's track as one
// document is several hundred megabytes of nodes.
void writeKml(const Survey& survey, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
         "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
         "  <Document>\n";
  pugi::xml_document head;
  head.append_child("name").text() = utf8Text(survey.name).c_str();
  if (!survey.header.empty()) {
    head.append_child("description").text() = utf8Text(survey.header).c_str();
  }
  pugi::xml_node style = head.append_child("Style");
  style.append_attribute("id") = "track";
  pugi::xml_node lineStyle = style.append_child("LineStyle");
  lineStyle.append_child("color").text() = "ffbf5f1f";  // aabbggrr
  lineStyle.append_child("width").text() = "3";
  printChildren(head, out, 2);

  // Only timed positions are on the track (see Survey::untimedCount); a
  // segment of none is left out.
  std::vector<const Segment*> timed;
  for (const Segment& segment : survey.segments) {
    if (hasTime(segment)) timed.push_back(&segment);
  }
  if (!timed.empty()) {
    out << "    <Placemark>\n";
    pugi::xml_document placemark;
    placemark.append_child("name").text() = utf8Text(survey.name).c_str();
    placemark.append_child("styleUrl").text() = "#track";
    printChildren(placemark, out, 3);
    const bool multi = timed.size() > 1;
    if (multi) {
      out << "      <gx:MultiTrack>\n";
      pugi::xml_document tracks;
      tracks.append_child("altitudeMode").text() = "clampToGround";
      // Segments stay apart: no line is drawn across a pause or a gap.
      tracks.append_child("gx:interpolate").text() = "0";
      printChildren(tracks, out, 4);
    }
    for (const Segment* segment : timed) {
      pugi::xml_document track;
      addTrack(track, *segment);
      printChildren(track, out, multi ? 4 : 3);
    }
    if (multi) out << "      </gx:MultiTrack>\n";
    out << "    </Placemark>\n";
  }
  pugi::xml_document tags;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.tag.empty()) continue;
      pugi::xml_node placemark = tags.append_child("Placemark");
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
  printChildren(tags, out, 2);
  out << "  </Document>\n</kml>\n";
}

}  // namespace fixlog::exporter
