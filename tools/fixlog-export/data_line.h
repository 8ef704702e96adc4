#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixlog::exporter {

// A position group of a data line in decimal degrees, north and east positive.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

// The local time of day written after the position groups.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int secondsOfDay() const { return hour * 3600 + minute * 60 + second; }
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// One record line: position groups (none, one or several), then a time (six
// digits, or HH:MM:SS on a run's first tagged record) and a tag, either may be
// missing. The time and the tag belong to the last group: earlier groups were
// sampled before the time record that ended the line.
struct DataLine {
  std::vector<Position> positions;
  std::optional<TimeOfDay> time;
  std::string tag;
};

struct LineReading {
  std::optional<DataLine> record;  // empty when the line is not a record
  // What was left out and why: a group with a value wider than its mask or
  // out of range; for a line that is not a record, the reason.
  std::vector<std::string> problems;
};

// Reads one line of a data file, its line end already removed. The empty line
// a pause leaves is the caller's to see; here it is not a record.
LineReading readDataLine(std::string_view line);

}  // namespace fixlog::exporter
