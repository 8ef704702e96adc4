/*
 * Reads CSV rows of quality data, joins them to a survey's points and filters the points by them.
 * parseQualityFile splits the bytes into a table, which QualityRows indexes by line number and
 * shares with the rows it hands out. attachQuality looks up points by file and line and stores the
 * row in each match; filterByQuality reads that stored row, so it must run afterwards, or an
 * active filter drops the points for want of one.
 */
#include "quality_reader.h"

#include <algorithm>
#include <cstdlib>

#include "survey_reader.h"

namespace fixlog::exporter {
namespace {

// One CSV record from `at`: fields, quoted or not; `at` moves past its line end.
std::vector<std::string> csvRecord(std::string_view bytes, size_t& at) {
  // There is at least one field, even for a blank line. The record `3,"a""b",` gives three: 3, a"b
  // and an empty one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  while (at < bytes.size()) {
    const char c = bytes[at++];
    if (quoted) {
      if (c == '"' && at < bytes.size() && bytes[at] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else {
        // Inside quotes, commas and line ends are plain text and do not end the field or record.
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      break;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

int levelOfQuality(std::string_view quality) {
  // The codes are not in order of worth, as 4 ranks above 5, so filters compare these levels and
  // not the codes.
  if (quality == "4") return 4;
  if (quality == "5") return 3;
  if (quality == "2" || quality == "3") return 2;
  if (quality == "1") return 1;
  return 0;
}

}  // namespace

std::optional<double> numberIn(const QualityRow& row, const char* key) {
  const std::string text(row.field(key));
  // Tested first, because strtod would stop at once at the terminator and an empty field would
  // pass as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0') return std::nullopt;
  return value;
}

std::string qualityPathOf(const std::string& dataFilePath) {
  return dataFilePath + ".csv";
}

QualityRows::QualityRows(std::shared_ptr<const QualityTable> table) : table_(table) {
  const std::optional<size_t> lineColumn = table->columnOf("line");
  for (size_t row = 0; lineColumn && row < table->rowCount(); ++row) {
    const std::string_view line = table->field(row, *lineColumn);
    // Only digits, and at most nine of them, so atoi cannot overflow an int: the largest is
    // 999999999.
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos ||
        line.size() > 9) {
      continue;
    }
    byLine_.push_back({std::atoi(std::string(line).c_str()), static_cast<uint32_t>(row)});
  }
  // Stable, because rows of one line must keep their file order for attachQuality to pair them
  // with groups.
  std::stable_sort(byLine_.begin(), byLine_.end(),
                   [](const LineRow& a, const LineRow& b) { return a.line < b.line; });
}

size_t QualityRows::size() const {
  size_t lines = 0;
  for (size_t i = 0; i < byLine_.size(); ++i) {
    // Equal lines are adjacent after the sort, so counting changes counts lines: 3, 3, 7 gives 2.
    lines += i == 0 || byLine_[i].line != byLine_[i - 1].line ? 1 : 0;
  }
  return lines;
}

std::vector<QualityRow> QualityRows::of(int line) const {
  auto first = std::lower_bound(byLine_.begin(), byLine_.end(), line,
                                [](const LineRow& row, int l) { return row.line < l; });
  std::vector<QualityRow> rows;
  for (auto it = first; it != byLine_.end() && it->line == line; ++it) {
    rows.emplace_back(table_, it->row);
  }
  return rows;
}

std::vector<QualityRow> QualityRows::all() const {
  std::vector<QualityRow> rows;
  for (const LineRow& row : byLine_) rows.emplace_back(table_, row.row);
  return rows;
}

QualityRows parseQualityFile(std::string_view bytes) {
  size_t at = 0;
  auto table = std::make_shared<QualityTable>(csvRecord(bytes, at));
  while (at < bytes.size()) table->add(csvRecord(bytes, at));
  table->shrinkToFit();
  return QualityRows(std::move(table));
}

namespace {

void attachRow(TrackPoint& point, const QualityRow& row, double hourOffset) {
  // A row without a usable stamp leaves the point's own time; each coordinate below is likewise
  // replaced only by a readable number.
  if (auto stamp = stampOfRow(row.field("date"), row.field("time"), hourOffset)) {
    point.time = *stamp;
  }
  point.quality = row;
  if (auto lat = numberIn(point.quality, "latitude")) point.position.latitude = *lat;
  if (auto lon = numberIn(point.quality, "longitude")) point.position.longitude = *lon;
}

}  // namespace

void attachQuality(Survey& survey, const std::map<std::string, QualityRows>& rowsByFile) {
  for (Segment& segment : survey.segments) {
    // The groups of one line stand side by side in their segment.
    for (size_t first = 0; first < segment.size();) {
      size_t end = first + 1;
      while (end < segment.size() && segment[end].file == segment[first].file &&
             segment[end].line == segment[first].line) {
        ++end;
      }
      auto file = rowsByFile.find(segment[first].file);
      if (file != rowsByFile.end()) {
        const std::vector<QualityRow> lineRows = file->second.of(segment[first].line);
        // Pairs from the back: with three groups and two rows, the last two groups get rows 0 and
        // 1 and the first stays as it was. With more rows than groups, the earliest rows go
        // unused.
        for (size_t k = 0; k < lineRows.size() && k < end - first; ++k) {
          attachRow(segment[end - 1 - k], lineRows[lineRows.size() - 1 - k], survey.hourOffset);
        }
      }
      first = end;
    }
  }
}

std::optional<ClockReading> firstRowReading(const std::map<std::string, QualityRows>& rowsByFile,
                                            const std::vector<std::string>& fileNames,
                                            double hourOffset) {
  for (const std::string& name : fileNames) {
    auto file = rowsByFile.find(name);
    if (file == rowsByFile.end()) continue;
    for (const QualityRow& row : file->second.all()) {
      if (auto stamp = stampOfRow(row.field("date"), row.field("time"), hourOffset)) {
        int64_t days = stamp->local / 86400, seconds = stamp->local % 86400;
        // Division truncates toward zero, so times before the epoch need a borrow: -1 gives day 0,
        // second -1, which becomes day -1, second 86399.
        if (seconds < 0) seconds += 86400, --days;
        return ClockReading{civilFromDays(days), static_cast<int>(seconds)};
      }
    }
  }
  return std::nullopt;
}

std::optional<int> fixLevelNamed(std::string_view name) {
  if (name == "gps") return 1;
  if (name == "dgps") return 2;
  if (name == "float") return 3;
  if (name == "fixed") return 4;
  return std::nullopt;
}

void filterByQuality(Survey& survey, const QualityFilter& filter) {
  if (!filter.active()) return;
  auto meets = [&filter](const TrackPoint& point) {
    if (point.quality.empty()) return false;
    if (filter.minFixLevel) {
      if (levelOfQuality(point.quality.field("quality")) < *filter.minFixLevel) return false;
    }
    if (filter.maxHdop) {
      const std::optional<double> hdop = numberIn(point.quality, "hdop");
      // A missing or unreadable HDOP fails the limit; one equal to it passes.
      if (!hdop || *hdop > *filter.maxHdop) return false;
    }
    return true;
  };
  std::vector<Segment> kept;
  for (Segment& segment : survey.segments) {
    Segment remaining;
    for (TrackPoint& point : segment) {
      // The point is moved out, so the old segments are spent and the whole list is replaced at
      // the end.
      if (meets(point)) remaining.push_back(std::move(point));
    }
    if (!remaining.empty()) kept.push_back(std::move(remaining));
  }
  survey.segments = std::move(kept);
}

std::string gpxFixOf(const QualityRow& quality) {
  // The quality code decides first and the fix mode only when it does not: quality 4 with fix 3 is
  // "dgps", quality 1 with fix 3 is "3d".
  const std::string_view q = quality.field("quality");
  if (q == "0") return "none";
  if (q == "2" || q == "4" || q == "5") return "dgps";
  if (q == "3") return "pps";
  const std::string_view mode = quality.field("fix");
  if (mode == "1") return "none";
  if (mode == "2") return "2d";
  if (mode == "3") return "3d";
  return {};
}

}  // namespace fixlog::exporter
