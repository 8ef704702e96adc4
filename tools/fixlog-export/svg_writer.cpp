/*
 * Draws a survey as a one-page SVG picture: the track, its two ends, its tags, a title, a scale
 * bar and a north arrow. trackExtent measures the track and centres a flat projection on it, and
 * fitPage turns that into the Page through which the track, its ends and its tags are placed. Each
 * draw function appends its own group to the document, and the order of the calls in writeSvg
 * decides what lies on top. The tree is built whole in memory and written to the stream at the
 * end.
 */
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <pugixml.hpp>
#include <string>

#include "export_text.h"

namespace fixlog::exporter {
namespace {

constexpr double kEarthRadiusMetres = 6371008.8;
// About 111,195 m, the length of a degree of latitude. A degree of longitude is shorter by the
// cosine of the latitude, which is applied where it is needed.
constexpr double kMetresPerDegree = kEarthRadiusMetres * std::numbers::pi / 180;

// The page and the area the track is fitted into, in SVG user units.
constexpr double kPageWidth = 1000, kPageHeight = 750;
// An area of 900 by 560 units. The title lines sit above it, the scale bar and the north arrow
// below.
constexpr double kLeft = 50, kTop = 80, kRight = 950, kBottom = 640;
// Also keeps fitPage from dividing by zero when all positions are the same.
constexpr double kSmallestExtentMetres = 20;  // one record still gets a sensible scale

const char* const kTrackColour = "#1f5fbf";
const char* const kTagColour = "#d62728";
const char* const kStartColour = "#2ca02c";
const char* const kEndColour = "#222222";
const char* const kFont = "DejaVu Sans, Verdana, sans-serif";

// Rounds to a tenth of a user unit. Callers pass the temporary's c_str() straight to pugixml,
// which copies it, so the string need not outlive the statement.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Maps positions to page coordinates. The projection's centre falls on the origin, and one scale
// serves both directions, so shapes are not stretched.
struct Page {
  LocalProjection projection;
  double scale = 1;  // user units per metre
  double originX = 0, originY = 0;

  double x(const Position& p) const { return originX + projection.eastMetres(p) * scale; }
  // SVG's y grows downwards, so metres north are subtracted.
  double y(const Position& p) const { return originY - projection.northMetres(p) * scale; }
};

Page fitPage(const Survey& survey) {
  const TrackExtent extent = trackExtent(survey, kSmallestExtentMetres);
  Page page;
  page.projection = extent.projection;
  // The smaller ratio lets both directions fit: a track 1800 m wide and 560 m high gets min(0.5,
  // 1) = 0.5 units per metre.
  page.scale =
      std::min((kRight - kLeft) / extent.widthMetres, (kBottom - kTop) / extent.heightMetres);
  // The projection is centred on the middle of the extent, so putting that point in the middle of
  // the area leaves equal margins on opposite sides.
  page.originX = (kLeft + kRight) / 2;
  page.originY = (kTop + kBottom) / 2;
  return page;
}

// The y given is the text's baseline. pugixml escapes characters such as & and < when it saves, so
// the text is passed as it is. The returned node lets the caller add attributes.
pugi::xml_node addText(pugi::xml_node parent, double x, double y, const std::string& text,
                       double size, const char* anchor = "start") {
  pugi::xml_node node = parent.append_child("text");
  node.append_attribute("x") = number(x).c_str();
  node.append_attribute("y") = number(y).c_str();
  node.append_attribute("font-size") = number(size).c_str();
  node.append_attribute("text-anchor") = anchor;
  node.text() = text.c_str();
  return node;
}

pugi::xml_node addCircle(pugi::xml_node parent, double x, double y, double r, const char* fill) {
  pugi::xml_node node = parent.append_child("circle");
  node.append_attribute("cx") = number(x).c_str();
  node.append_attribute("cy") = number(y).c_str();
  node.append_attribute("r") = number(r).c_str();
  node.append_attribute("fill") = fill;
  return node;
}

pugi::xml_node addPath(pugi::xml_node parent, const std::string& d) {
  pugi::xml_node node = parent.append_child("path");
  node.append_attribute("d") = d.c_str();
  return node;
}

// The line's style is set once on the group and inherited by the shapes in it.
void drawTrack(pugi::xml_node svg, const Survey& survey, const Page& page) {
  pugi::xml_node track = svg.append_child("g");
  track.append_attribute("class") = "track";
  track.append_attribute("fill") = "none";
  track.append_attribute("stroke") = kTrackColour;
  track.append_attribute("stroke-width") = "3";
  track.append_attribute("stroke-linejoin") = "round";
  track.append_attribute("stroke-linecap") = "round";
  for (const Segment& segment : survey.segments) {
    std::string points;
    for (const TrackPoint& point : segment) {
      if (!points.empty()) points += ' ';
      points += number(page.x(point.position)) + "," + number(page.y(point.position));
    }
    // A polyline with a single point has no length to draw, so the record would not show.
    if (segment.size() == 1) {  // a record between two breaks: a dot
      const Position& p = segment.front().position;
      // The circle's own fill overrides the group's none, while the group's stroke still applies:
      // radius 4 plus half of 3 makes a dot reaching 5.5 units.
      addCircle(track, page.x(p), page.y(p), 4, kTrackColour).append_attribute("class") = "segment";
      continue;
    }
    pugi::xml_node line = track.append_child("polyline");
    line.append_attribute("class") = "segment";
    line.append_attribute("points") = points.c_str();
  }
}

void drawEnds(pugi::xml_node svg, const Survey& survey, const Page& page) {
  // Without points there is no front or back to take. With points, the first and last segments
  // must not be empty either; buildSurvey keeps to this by storing only segments that have points.
  if (survey.pointCount() == 0) return;
  const Position start = survey.segments.front().front().position;
  const Position end = survey.segments.back().back().position;
  pugi::xml_node marks = svg.append_child("g");
  marks.append_attribute("class") = "ends";
  marks.append_attribute("font-family") = kFont;
  addCircle(marks, page.x(start), page.y(start), 8, kStartColour).append_attribute("class") =
      "start";
  // This label goes below its mark and the one for the end above, so the two stay apart when a
  // track ends where it began.
  addText(marks, page.x(start) + 12, page.y(start) + 18, "Start", 15);
  const double ex = page.x(end), ey = page.y(end);
  pugi::xml_node square = marks.append_child("rect");
  square.append_attribute("class") = "end";
  // A rect is placed by its corner, so half of its 14 units is taken off to centre it on the
  // point.
  square.append_attribute("x") = number(ex - 7).c_str();
  square.append_attribute("y") = number(ey - 7).c_str();
  square.append_attribute("width") = "14";
  square.append_attribute("height") = "14";
  square.append_attribute("fill") = kEndColour;
  addText(marks, ex + 12, ey - 10, "End", 15);
}

void drawTags(pugi::xml_node svg, const Survey& survey, const Page& page) {
  pugi::xml_node tags = svg.append_child("g");
  tags.append_attribute("class") = "tags";
  tags.append_attribute("font-family") = kFont;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.tag.empty()) continue;
      const double x = page.x(point.position), y = page.y(point.position);
      addCircle(tags, x, y, 6, kTagColour).append_attribute("stroke") = "white";
      pugi::xml_node label = addText(tags, x + 10, y - 8, utf8Text(point.tag), 14);
      label.append_attribute("fill") = kTagColour;
      label.append_attribute("stroke") = "white";
      label.append_attribute("stroke-width") = "3";
      // Paints the white outline before the fill, so it forms a halo behind the letters. In the
      // usual order the stroke would cover part of them.
      label.append_attribute("paint-order") = "stroke";
    }
  }
}

void drawScaleBar(pugi::xml_node svg, const Page& page) {
  // The bar may take up to a quarter of the area's width, 225 units. At 0.5 units per metre that
  // is 450 m, which scaleBarMetres lowers to 200 m, a bar of 100 units.
  const double metres = scaleBarMetres((kRight - kLeft) / 4 / page.scale);
  const double length = metres * page.scale;
  const double x = kLeft, y = kPageHeight - 50;
  pugi::xml_node bar = svg.append_child("g");
  bar.append_attribute("class") = "scale";
  bar.append_attribute("font-family") = kFont;
  // One stroke draws the left tick, the base line and the right tick; then the pen moves to the
  // middle for a shorter tick at half the distance.
  pugi::xml_node ticks =
      addPath(bar, "M" + number(x) + "," + number(y - 8) + " v8 h" + number(length) + " v-8 M" +
                       number(x + length / 2) + "," + number(y) + " v-5");
  ticks.append_attribute("fill") = "none";
  ticks.append_attribute("stroke") = "black";
  ticks.append_attribute("stroke-width") = "2";
  char label[32];
  // No decimals are lost: the least extent of 20 m holds the scale to 28 units per metre at most,
  // so the bar is never under 5 m and is a whole number of metres.
  std::snprintf(label, sizeof label, "%.0f m", metres);
  addText(bar, x + length, y + 22, label, 15, "middle");
  addText(bar, x, y + 22, "0", 15, "middle");
}

// Needs no Page: the projection keeps north up, so the arrow is the same for every survey.
void drawNorthArrow(pugi::xml_node svg) {
  const double x = kPageWidth - 60, y = kPageHeight - 40;
  pugi::xml_node arrow = svg.append_child("g");
  arrow.append_attribute("class") = "north";
  arrow.append_attribute("font-family") = kFont;
  // From the tip the outline runs to the right barb, in to a notch 10 units higher, out to the
  // left barb and back. The shaft starts at that notch.
  addPath(arrow, "M" + number(x) + "," + number(y - 70) + " l14,40 l-14,-10 l-14,10 z")
      .append_attribute("fill") = "black";
  pugi::xml_node shaft = addPath(arrow, "M" + number(x) + "," + number(y - 40) + " v40");
  shaft.append_attribute("stroke") = "black";
  shaft.append_attribute("stroke-width") = "2";
  addText(arrow, x, y - 78, "N", 20, "middle").append_attribute("font-weight") = "bold";
}

// Zero takes the plural too: "0 tags", "1 tag", "2 tags".
std::string counted(size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Takes the first and last points that have a time, in track order; points without one are passed
// over.
std::string timeSpan(const Survey& survey) {
  std::optional<Stamp> first, last;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (!point.time) continue;
      if (!first) first = point.time;
      last = point.time;
    }
  }
  // The empty text drops out of the title line, which then goes straight on to the counts.
  if (!first) return "";
  std::string from = localText(*first), to = localText(*last);
  // Relies on localText giving a date of ten characters and then a separator, which is replaced by
  // a space.
  from[10] = ' ';
  to[10] = ' ';
  // On a single day the date is written once: the end loses its ten date characters and the space
  // after them.
  if (from.substr(0, 10) == to.substr(0, 10)) to = to.substr(11);
  return from + " to " + to + " local time, ";
}

void drawTitle(pugi::xml_node svg, const Survey& survey) {
  pugi::xml_node title = svg.append_child("g");
  title.append_attribute("class") = "title";
  title.append_attribute("font-family") = kFont;
  // A survey without a header line is headed by its name, which then appears in both title lines.
  const std::string heading = utf8Text(survey.header.empty() ? survey.name : survey.header);
  addText(title, kLeft, 40, heading, 22).append_attribute("font-weight") = "bold";
  size_t tags = 0;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) tags += point.tag.empty() ? 0 : 1;
  }
  const std::string facts =
      utf8Text(survey.name) + ": " + timeSpan(survey) + counted(survey.pointCount(), "position") +
      " in " + counted(survey.segments.size(), "segment") + ", " + counted(tags, "tag");
  addText(title, kLeft, 64, facts, 14).append_attribute("fill") = "#444444";
}

}  // namespace

// The shorter way round: a point just across the 180th meridian is a few
// metres east, not most of the way round the Earth west.
double LocalProjection::eastMetres(const Position& p) const {
  // The remainder brings the difference into -180..180: from 179.99 to -179.99 is -359.98 degrees,
  // which becomes 0.02. The cosine is that of the centre for every point, so meridians stay
  // parallel on the page.
  return std::remainder(p.longitude - centreLongitude, 360.0) * kMetresPerDegree *
         std::cos(centreLatitude * std::numbers::pi / 180);
}

double LocalProjection::northMetres(const Position& p) const {
  return (p.latitude - centreLatitude) * kMetresPerDegree;
}

// Both sides of the result are at least smallestMetres, which has to be above zero for a caller
// that divides by them, as fitPage does.
TrackExtent trackExtent(const Survey& survey, double smallestMetres) {
  // The longitudes' span is taken both as given (-180..180) and counted from
  // the 180th meridian (0..360): a track across that meridian is narrow in
  // the second, and the narrower of the two is the track's.
  double south = 90, north = -90, west = 180, east = -180, westRound = 360, eastRound = 0;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      south = std::min(south, point.position.latitude);
      north = std::max(north, point.position.latitude);
      west = std::min(west, point.position.longitude);
      east = std::max(east, point.position.longitude);
      const double round =
          point.position.longitude < 0 ? point.position.longitude + 360 : point.position.longitude;
      westRound = std::min(westRound, round);
      eastRound = std::max(eastRound, round);
    }
  }
  // With no points the limits are still crossed, south at 90 and north at -90; zeros give an
  // extent of the smallest size centred on 0, 0.
  if (survey.pointCount() == 0) south = north = west = east = westRound = eastRound = 0;
  // For 179.9 and -179.7 the span as given is 359.6 degrees, but counted round it runs from 179.9
  // to 180.3, only 0.4. On a tie the longitudes stay as given.
  if (eastRound - westRound < east - west) {
    west = westRound;
    east = eastRound;
  }
  TrackExtent extent;
  // The centre may lie beyond 180 when counted round: 180.1 is brought back to -179.9.
  extent.projection = {(south + north) / 2, std::remainder((west + east) / 2, 360.0)};
  const Position southWest{south, west}, northEast{north, east};
  const LocalProjection& p = extent.projection;
  // Worked out from the span itself, since eastMetres takes the shorter way round and would turn a
  // track 200 degrees wide into one of -160.
  extent.widthMetres = std::max(
      (east - west) * kMetresPerDegree * std::cos(p.centreLatitude * std::numbers::pi / 180),
      smallestMetres);
  extent.heightMetres =
      std::max(p.northMetres(northEast) - p.northMetres(southWest), smallestMetres);
  return extent;
}

// Gives the longest of 1, 2 or 5 times a power of ten that is not over atMost: for 450 the power
// is 100, 500 is too long and 200 fits.
double scaleBarMetres(double atMost) {
  // Raising the value to at least 1 keeps the logarithm defined for zero or less and the result at
  // a metre or more.
  double power = std::pow(10, std::floor(std::log10(std::max(atMost, 1.0))));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= atMost) return step * power;
  }
  // Reached when atMost is under 1; the metre returned is then longer than was asked for.
  return power;
}

void writeSvg(const Survey& survey, std::ostream& out) {
  const Page page = fitPage(survey);
  pugi::xml_document document;
  pugi::xml_node svg = document.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("width") = number(kPageWidth).c_str();
  svg.append_attribute("height") = number(kPageHeight).c_str();
  // The same size as width and height, so a user unit is one pixel until the picture is scaled.
  const std::string viewBox = "0 0 " + number(kPageWidth) + " " + number(kPageHeight);
  svg.append_attribute("viewBox") = viewBox.c_str();
  // The document's own title, which viewers may show as a name or tooltip; the visible heading is
  // drawn by drawTitle.
  svg.append_child("title").text() = utf8Text(survey.name).c_str();
  // Comes before the drawing because SVG paints in document order; added later, it would cover
  // what was there.
  pugi::xml_node background = svg.append_child("rect");
  background.append_attribute("width") = "100%";
  background.append_attribute("height") = "100%";
  background.append_attribute("fill") = "white";

  drawTitle(svg, survey);
  drawTrack(svg, survey, page);
  // After the track, so that the marks lie over the line, and before the tags, which stay readable
  // at the ends.
  drawEnds(svg, survey, page);
  drawTags(svg, survey, page);
  drawScaleBar(svg, page);
  drawNorthArrow(svg);
  // Nothing is returned, so a failed write can be seen only in the state of the stream.
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace fixlog::exporter
