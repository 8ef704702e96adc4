#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data_line.h"
#include "quality_row.h"
#include "survey_date.h"

namespace fixlog::exporter {

// One position group as it leaves the data files: where, when (only the last
// group of a record has a time), where it came from, and the record's tag.
struct TrackPoint {
  Position position;
  std::optional<Stamp> time;
  std::string file;
  int line = 0;
  std::string tag;  // in the PC character set, as the data file holds it
  // The record's row of the quality file beside its data file, when there
  // is one; its latitude and longitude are every digit sent.
  QualityRow quality = {};
};

using Segment = std::vector<TrackPoint>;

// Everything an export needs, in recording order.
struct Survey {
  std::string name;    // base name of the first data file
  std::string header;  // header line of the first file, PC character set
  std::vector<Segment> segments;
  double hourOffset = 0;

  size_t pointCount() const {
    size_t count = 0;
    for (const Segment& segment : segments) count += segment.size();
    return count;
  }
  // Positions without a time: the earlier groups of a line that holds
  // several, and a line of positions only. Tracks with per-point times (GPX,
  // KML) leave them out, as a track point without a time breaks the tools that
  // merge, pack or split tracks by time.
  size_t untimedCount() const {
    size_t count = 0;
    for (const Segment& segment : segments) {
      for (const TrackPoint& point : segment) count += point.time ? 0 : 1;
    }
    return count;
  }
};

}  // namespace fixlog::exporter
