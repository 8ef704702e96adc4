/*
 * Draws the survey's track as an SVG map. The frame is fitted first, since each later step turns
 * positions into pixels through it; then the track is thinned to what can be seen, and the layers
 * are appended to one string. The thinned track serves twice, for the drawn line and for the grid
 * of covered cells that tag labels try to avoid. Pixels here are units of the viewBox, which the
 * page scales to its own width.
 */
#include "report_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "export_text.h"
#include "report_markup.h"
#include "svg_writer.h"

namespace fixlog::exporter {
namespace {

// The size of the drawing, and below it the edges of the map inside it. The wider left margin
// holds the latitude labels, the bottom one those of longitude.
constexpr double kWidth = 1000, kHeight = 680;
constexpr double kLeft = 80, kTop = 16, kRight = 984, kBottom = 640;
// Handed to trackExtent as the least extent, because fitFrame divides by the width and height: a
// survey of one point would otherwise have none.
constexpr double kSmallestExtentMetres = 20;
// About 111,195 metres, from the Earth's mean radius.
constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180;
// The drawn track keeps a point when it is this far from the last one kept,
// more when the whole track would need more than kMostDrawnPoints.
constexpr double kLeastStep = 0.75;
// A bound on the whole track, not on a segment. The first and last point of each segment can come
// on top of it.
constexpr double kMostDrawnPoints = 40000;
constexpr double kCell = 6;  // the label placer's grid, in pixels
constexpr double kLabelSize = 13;

struct Pixel {
  double x = 0, y = 0;
};

// Turns positions into pixels and back. North is subtracted because y grows downwards in SVG.
struct Frame {
  LocalProjection projection;
  double scale = 1;  // pixels per metre
  double originX = 0, originY = 0;
  Pixel at(const Position& p) const {
    return {originX + projection.eastMetres(p) * scale,
            originY - projection.northMetres(p) * scale};
  }
  // The inverse of at, used to find the degrees at the map's edges. Metres per degree of longitude
  // shrink with the cosine of the centre latitude. The longitude is not wrapped, so it can pass
  // 180; that keeps east greater than west for the graticule's loop.
  Position positionAt(double x, double y) const {
    const double cosine = std::cos(projection.centreLatitude * std::numbers::pi / 180);
    return {projection.centreLatitude + (originY - y) / scale / kMetresPerDegree,
            projection.centreLongitude + (x - originX) / scale / kMetresPerDegree / cosine};
  }
};

// Uses the smaller of the two scales, so the track fits both ways. The map is 904 by 624 pixels:
// an extent of 200 by 100 metres allows 4.52 or 6.24 pixels a metre, and 4.52 / 1.1 gives about
// 4.11. The projection's centre lands in the middle of the map.
Frame fitFrame(const Survey& survey) {
  const TrackExtent extent = trackExtent(survey, kSmallestExtentMetres);
  Frame frame;
  frame.projection = extent.projection;
  // A margin of a twentieth each side, so markers at the edge stay whole.
  frame.scale =
      std::min((kRight - kLeft) / extent.widthMetres, (kBottom - kTop) / extent.heightMetres) / 1.1;
  frame.originX = (kLeft + kRight) / 2;
  frame.originY = (kTop + kBottom) / 2;
  return frame;
}

// Each position with the fix kind of the record it belongs to (the earlier
// groups of a line take the line's).
std::vector<std::vector<FixKind>> kindsOf(const Survey& survey) {
  std::vector<std::vector<FixKind>> kinds;
  for (const Segment& segment : survey.segments) {
    std::vector<FixKind>& of = kinds.emplace_back(segment.size(), FixKind::unknown);
    FixKind next = FixKind::unknown;
    // Goes backwards because the group with the time, which carries the quality, comes after the
    // others of its record. If only the last of three groups is timed and its fix is fixed, all
    // three become fixed. Groups after the last timed one stay unknown.
    for (size_t i = segment.size(); i-- > 0;) {
      if (segment[i].time) next = fixKindOf(segment[i].quality);
      of[i] = next;
    }
  }
  return kinds;
}

struct DrawnPoint {
  Pixel at;
  FixKind kind;
};

// The points a pixel can tell apart, each segment on its own; a kept point
// carries the worst kind of those it stands for, so a short drop shows.
std::vector<std::vector<DrawnPoint>> thinnedTrack(const Survey& survey, const Frame& frame) {
  const auto kinds = kindsOf(survey);
  double length = 0;
  for (const Segment& segment : survey.segments) {
    for (size_t i = 1; i < segment.size(); ++i) {
      const Pixel a = frame.at(segment[i - 1].position), b = frame.at(segment[i].position);
      length += std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  // Kept points lie at least a step apart along the line, so their number is bounded by length /
  // step. A track 60,000 pixels long gets a step of 1.5 and keeps about 40,000 points; one of up
  // to 30,000 pixels stays at 0.75.
  const double step = std::max(kLeastStep, length / kMostDrawnPoints);
  std::vector<std::vector<DrawnPoint>> drawn;
  for (size_t s = 0; s < survey.segments.size(); ++s) {
    const Segment& segment = survey.segments[s];
    std::vector<DrawnPoint>& kept = drawn.emplace_back();
    // The best kind is the neutral start for the minimum below, which relies on FixKind running
    // from worst to best.
    FixKind worst = FixKind::fixed;
    for (size_t i = 0; i < segment.size(); ++i) {
      const Pixel p = frame.at(segment[i].position);
      worst = std::min(worst, kinds[s][i]);
      // The last point is kept however near it is, so the line reaches the segment's true end and
      // the worst kind gathered since the last kept point is not lost.
      const bool last = i + 1 == segment.size();
      if (kept.empty() || last ||
          std::hypot(p.x - kept.back().at.x, p.y - kept.back().at.y) >= step) {
        kept.push_back({p, worst});
        worst = FixKind::fixed;
      }
    }
  }
  return drawn;
}

// Which cells of the map the track, the markers and the labels already cover.
class Occupancy {
 public:
  // A drawing of 1000 by 680 gives 167 columns and 114 rows; the extra one covers the part of a
  // cell left at the edge.
  Occupancy()
      : columns_(static_cast<int>(kWidth / kCell) + 1),
        rows_(static_cast<int>(kHeight / kCell) + 1),
        cells_(static_cast<size_t>(columns_ * rows_), 0) {}
  void markLine(Pixel a, Pixel b) {
    // Steps of under half a cell leave no wide hole in the marked line. The added 1 also keeps the
    // division below valid when both ends are the same point.
    const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / (kCell / 2)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      mark(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
  }
  // Samples the box every 6 pixels and clamps the last sample to the far edge: a width of 10 is
  // sampled at 0, 6 and 10.
  void markBox(double x, double y, double w, double h) {
    for (double cy = y; cy < y + h + kCell; cy += kCell) {
      for (double cx = x; cx < x + w + kCell; cx += kCell)
        mark(std::min(cx, x + w), std::min(cy, y + h));
    }
  }
  // Samples as markBox does. Two samples can fall into one cell, so the result is a weight for
  // comparing places, not an exact number of cells.
  int countBox(double x, double y, double w, double h) const {
    int count = 0;
    for (double cy = y; cy < y + h + kCell; cy += kCell) {
      for (double cx = x; cx < x + w + kCell; cx += kCell) {
        count += at(std::min(cx, x + w), std::min(cy, y + h));
      }
    }
    return count;
  }

 private:
  void mark(double x, double y) {
    const int c = static_cast<int>(x / kCell), r = static_cast<int>(y / kCell);
    if (c >= 0 && r >= 0 && c < columns_ && r < rows_)
      cells_[static_cast<size_t>(r * columns_ + c)] = 1;
  }
  // Outside the drawing nothing counts as covered, which is why drawTags needs its own penalty for
  // labels beyond the edge.
  int at(double x, double y) const {
    const int c = static_cast<int>(x / kCell), r = static_cast<int>(y / kCell);
    if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return 0;
    return cells_[static_cast<size_t>(r * columns_ + c)];
  }
  // cells_ must stay declared after these two, as its size is computed from them and members are
  // initialised in order of declaration.
  int columns_, rows_;
  std::vector<unsigned char> cells_;
};

// A step of 1, 2 or 5 times a power of ten, the smallest giving at most
// `most` intervals over `extent`.
double niceStep(double extent, double most) {
  // For an extent of 0.013 and at most 6 intervals this is about 0.00217; the power is 0.001,
  // steps of 0.001 and 0.002 are too small, and 0.005 is returned. The extent must be above zero
  // for the logarithm.
  const double rough = extent / most;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  // Reached only if rounding leaves even ten times the power just below the rough step.
  return 10 * power;
}

std::string degreesLabel(double value, double step, char positive, char negative) {
  // As many decimals as the step needs: 0.005 gives 3 and 10 gives 0. The small subtraction keeps
  // a step of 0.01 at 2 decimals when its logarithm comes out a hair too large.
  const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[48];
  std::snprintf(text, sizeof text, "%.*f\u00b0%c", decimals, std::fabs(value),
                value < 0 ? negative : positive);
  return text;
}

void drawGraticule(std::string& svg, const Frame& frame) {
  const Position northWest = frame.positionAt(kLeft, kTop);
  const Position southEast = frame.positionAt(kRight, kBottom);
  svg += "<g class=\"graticule\">";
  const double latStep = niceStep(northWest.latitude - southEast.latitude, 6);
  // Labels are collected apart, to be written after the lines and outside their group, whose line
  // style is not meant for them.
  std::string labels;
  // Starts at the first multiple of the step inside the map: a southern edge of 48.3913 with a
  // step of 0.002 gives 48.392. Lines thus fall on round values wherever the edges are.
  for (double lat = std::ceil(southEast.latitude / latStep) * latStep; lat <= northWest.latitude;
       lat += latStep) {
    const double y = frame.at({lat, 0}).y;
    svg += "<line x1=\"" + pixels(kLeft) + "\" x2=\"" + pixels(kRight) + "\" y1=\"" + pixels(y) +
           "\" y2=\"" + pixels(y) + "\"/>";
    labels += "<text class=\"grid-label\" x=\"" + pixels(kLeft - 4) + "\" y=\"" + pixels(y + 4) +
              "\" text-anchor=\"end\">" + degreesLabel(lat, latStep, 'N', 'S') + "</text>";
  }
  const double lonStep = niceStep(southEast.longitude - northWest.longitude, 6);
  // Runs on the unwrapped longitudes, so a map from 179.9999 to 180.0001 is crossed in one go; the
  // second edge is then labelled 179.9999°W.
  for (double lon = std::ceil(northWest.longitude / lonStep) * lonStep; lon <= southEast.longitude;
       lon += lonStep) {
    const double x = frame.at({frame.projection.centreLatitude, lon}).x;
    svg += "<line x1=\"" + pixels(x) + "\" x2=\"" + pixels(x) + "\" y1=\"" + pixels(kTop) +
           "\" y2=\"" + pixels(kBottom) + "\"/>";
    // The frame's longitudes run on across the 180th meridian; labels name it.
    labels += "<text class=\"grid-label\" x=\"" + pixels(x) + "\" y=\"" + pixels(kBottom + 16) +
              "\" text-anchor=\"middle\">" +
              degreesLabel(std::remainder(lon, 360.0), lonStep, 'E', 'W') + "</text>";
  }
  svg += "</g>" + labels;
}

void drawTrack(std::string& svg, const std::vector<std::vector<DrawnPoint>>& drawn) {
  // One path a kind; a run of one kind starts at the point before it, so the
  // line goes on unbroken where the kind changes.
  std::array<std::string, kFixKinds> paths;
  std::string dots;
  for (const auto& segment : drawn) {
    // A segment of one point has no line to draw, so a dot stands for it.
    if (segment.size() == 1) {
      const DrawnPoint& p = segment.front();
      dots += "<circle class=\"lone " + std::string(fixKindClass(p.kind)) + "\" cx=\"" +
              pixels(p.at.x) + "\" cy=\"" + pixels(p.at.y) + "\" r=\"3\"/>";
      continue;
    }
    for (size_t i = 1; i < segment.size(); ++i) {
      // Each leg takes the kind of the point it ends at. With the kinds fixed, fixed, gps, the
      // fixed path is M0 L1 and the gps path is M1 L2.
      std::string& path = paths[static_cast<size_t>(segment[i].kind)];
      // A path may be extended only if its last point is the one before this. The first leg of a
      // segment always needs a move, or the line would run on from an earlier segment.
      const bool continues = i > 1 && segment[i - 1].kind == segment[i].kind;
      if (!continues) {
        path += "M" + pixels(segment[i - 1].at.x) + " " + pixels(segment[i - 1].at.y);
      }
      path += "L" + pixels(segment[i].at.x) + " " + pixels(segment[i].at.y);
    }
  }
  svg += "<g class=\"track\">";
  // Paths are written in the enum's order, so where tracks cross, the better kind lies on top.
  for (size_t k = 0; k < kFixKinds; ++k) {
    if (paths[k].empty()) continue;
    svg += "<path class=\"" + std::string(fixKindClass(static_cast<FixKind>(k))) + "\" d=\"" +
           paths[k] + "\"/>";
  }
  svg += dots + "</g>";
}

// Dashed jumps from the last record before each outage to the first after.
void drawOutages(std::string& svg, const Survey& survey, const Report& report, const Frame& frame) {
  // The binary search below counts on the survey's points running forward in time. The pointers
  // refer to the survey's own points, so it must not change meanwhile.
  std::vector<std::pair<UtcSeconds, const TrackPoint*>> timed;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (point.time) timed.emplace_back(utcOf(point), &point);
    }
  }
  svg += "<g class=\"outages\">";
  for (const Outage& outage : report.outages) {
    // Finds the first record at or after the outage's end, then walks back past records later than
    // its start. For an outage from 100 to 160 and records at 98, 101 and 161, the jump goes from
    // 98 to 161.
    auto after = std::lower_bound(timed.begin(), timed.end(), outage.span.end,
                                  [](const auto& t, UtcSeconds u) { return t.first < u; });
    // Without a record on both sides there is no jump to draw.
    if (after == timed.begin() || after == timed.end()) continue;
    auto before = std::prev(after);
    while (before != timed.begin() && before->first > outage.span.start) --before;
    const Pixel a = frame.at(before->second->position), b = frame.at(after->second->position);
    svg += "<line class=\"outage\" x1=\"" + pixels(a.x) + "\" y1=\"" + pixels(a.y) + "\" x2=\"" +
           pixels(b.x) + "\" y2=\"" + pixels(b.y) + "\"><title>outage of " +
           durationText(outage.span.end - outage.span.start) + "</title></line>";
  }
  svg += "</g>";
}

// Places each label where it covers least of the track, the markers and the labels set before it.
// Tags are handled in survey order, so earlier ones get the better places.
void drawTags(std::string& svg, const Survey& survey, const Frame& frame,
              const std::vector<std::vector<DrawnPoint>>& drawn) {
  Occupancy taken;
  for (const auto& segment : drawn) {
    for (size_t i = 0; i < segment.size(); ++i) {
      // The first point is marked as a line to itself, which also covers segments of a single
      // point.
      taken.markLine(segment[i == 0 ? 0 : i - 1].at, segment[i].at);
    }
  }
  struct Tag {
    Pixel at;
    std::string text;
  };
  std::vector<Tag> tags;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (!point.tag.empty()) tags.push_back({frame.at(point.position), utf8Text(point.tag)});
    }
  }
  // All markers are marked before any label is placed, or a label could settle on the marker of a
  // later tag.
  for (const Tag& tag : tags) taken.markBox(tag.at.x - 5, tag.at.y - 5, 10, 10);

  std::string markers, labels;
  for (const Tag& tag : tags) {
    // An estimate, as the text's real width is not known here: BUOY 7 gets 0.62 * 13 * 6 + 4,
    // about 52 pixels. It counts bytes, so letters outside ASCII make the box wider than needed.
    const double w = 0.62 * kLabelSize * static_cast<double>(tag.text.size()) + 4;
    const double h = kLabelSize + 3;
    // Eight directions at two distances; the first that covers least wins.
    double bestX = tag.at.x + 9, bestY = tag.at.y - h - 4;
    // Far above the score of an ordinary place, so the first candidate replaces the starting
    // position.
    int bestScore = 1 << 30;
    for (double distance : {9.0, 30.0, 60.0}) {
      for (int direction = 0; direction < 8; ++direction) {
        // Starts at 45 degrees up to the right and turns clockwise, as y grows downwards.
        const double angle = direction * std::numbers::pi / 4 - std::numbers::pi / 4;
        const double cx = tag.at.x + std::cos(angle) * distance;
        const double cy = tag.at.y + std::sin(angle) * distance;
        // The box is set so that it extends away from the tag. Straight above or below, the cosine
        // is practically zero and the label is centred; the limit of 0.3 tells that from the
        // diagonals' 0.71.
        const double x = std::cos(angle) > 0.3 ? cx : std::cos(angle) < -0.3 ? cx - w : cx - w / 2;
        const double y = std::sin(angle) > 0.3 ? cy : std::sin(angle) < -0.3 ? cy - h : cy - h / 2;
        const bool inside = x >= kLeft && y >= kTop && x + w <= kRight && y + h <= kBottom;
        // A covered sample costs 10, while distance and direction together add at most 7, so they
        // only decide between equally covered places. A free place down to the left at 30 pixels
        // scores 3 + 1 = 4 and beats one up to the right at 9 pixels with one covered sample, 10 +
        // 1 = 11. Leaving the map costs as much as 100 covered samples.
        const int score = taken.countBox(x, y, w, h) * 10 + (inside ? 0 : 1000) +
                          static_cast<int>(distance / 9) + direction / 4;
        // A strict comparison, so on equal scores the earlier, nearer place stays.
        if (score < bestScore) bestScore = score, bestX = x, bestY = y;
      }
    }
    taken.markBox(bestX, bestY, w, h);
    // The point of the label's box nearest to the tag. Labels at the first distance lie within 12
    // pixels and need no leader; those farther out get one.
    const double lx = std::clamp(tag.at.x, bestX, bestX + w);
    const double ly = std::clamp(tag.at.y, bestY, bestY + h);
    if (std::hypot(lx - tag.at.x, ly - tag.at.y) > 12) {
      labels += "<line class=\"leader\" x1=\"" + pixels(tag.at.x) + "\" y1=\"" + pixels(tag.at.y) +
                "\" x2=\"" + pixels(lx) + "\" y2=\"" + pixels(ly) + "\"/>";
    }
    markers += "<circle class=\"tag-marker\" cx=\"" + pixels(tag.at.x) + "\" cy=\"" +
               pixels(tag.at.y) + "\" r=\"5\"/>";
    // The text is escaped only here, since the width above has to come from the characters as
    // shown.
    labels += "<text class=\"tag-label\" x=\"" + pixels(bestX + 2) + "\" y=\"" +
              pixels(bestY + h - 4) + "\">" + escaped(tag.text) + "</text>";
  }
  // Markers come last, so they cover the leaders' ends.
  svg += "<g class=\"tags\">" + labels + markers + "</g>";
}

void drawScaleBar(std::string& svg, const Frame& frame) {
  // Passes the metres in a quarter of the map's width, 226 pixels: at 4 pixels a metre that is
  // 56.5. The bar is then drawn from the value returned, so its length and label agree.
  const double metres = scaleBarMetres((kRight - kLeft) / 4 / frame.scale);
  const double length = metres * frame.scale;
  const double x = kLeft + 14, y = kBottom - 18;
  char label[32];
  if (metres >= 1000) {
    std::snprintf(label, sizeof label, "%g km", metres / 1000);
  } else {
    std::snprintf(label, sizeof label, "%g m", metres);
  }
  // The plate runs 40 pixels past the bar's end, room for the label centred there.
  svg += "<g class=\"scale\"><rect class=\"plate\" x=\"" + pixels(x - 8) + "\" y=\"" +
         pixels(y - 20) + "\" width=\"" + pixels(length + 48) + "\" height=\"32\"/>";
  svg += "<path d=\"M" + pixels(x) + " " + pixels(y - 6) + "v6h" + pixels(length) + "v-6\"/>";
  svg += "<text x=\"" + pixels(x) + "\" y=\"" + pixels(y - 9) + "\">0</text>";
  svg += "<text x=\"" + pixels(x + length) + "\" y=\"" + pixels(y - 9) +
         "\" text-anchor=\"middle\">" + label + "</text></g>";
}

// The arrow needs no angle, as the frame maps north straight up over the whole map.
void drawNorthArrow(std::string& svg) {
  const double x = kRight - 30, y = kTop + 20;
  svg += "<g class=\"north\"><rect class=\"plate\" x=\"" + pixels(x - 18) + "\" y=\"" +
         pixels(y - 6) + "\" width=\"36\" height=\"66\"/>";
  svg += "<path d=\"M" + pixels(x) + " " + pixels(y + 18) + "l10 34l-10 -8l-10 8z\"/>";
  svg += "<text x=\"" + pixels(x) + "\" y=\"" + pixels(y + 14) +
         "\" text-anchor=\"middle\">N</text></g>";
}

}  // namespace

// The order of the calls is the order of the layers, since SVG paints later elements over earlier
// ones: grid, track, outages, tags, and last the scale bar and arrow on their plates.
std::string reportMapSvg(const Survey& survey, const Report& report) {
  const Frame frame = fitFrame(survey);
  const auto drawn = thinnedTrack(survey, frame);
  std::string svg = "<svg id=\"map-drawing\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    pixels(kWidth) + " " + pixels(kHeight) + "\" role=\"img\">";
  svg += "<rect class=\"frame\" x=\"" + pixels(kLeft) + "\" y=\"" + pixels(kTop) + "\" width=\"" +
         pixels(kRight - kLeft) + "\" height=\"" + pixels(kBottom - kTop) + "\"/>";
  drawGraticule(svg, frame);
  drawTrack(svg, drawn);
  drawOutages(svg, survey, report, frame);
  drawTags(svg, survey, frame, drawn);
  drawScaleBar(svg, frame);
  drawNorthArrow(svg);
  svg += "</svg>";
  return svg;
}

}  // namespace fixlog::exporter
