#include "quality_reader.h"

#include <cstdlib>

#include "survey_reader.h"

namespace fixlog::exporter {
namespace {

// One CSV record from `at`: fields, quoted or not; `at` moves past its line end.
std::vector<std::string> csvRecord(std::string_view bytes, size_t& at) {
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

int levelOfQuality(const std::string& quality) {
  if (quality == "4") return 4;
  if (quality == "5") return 3;
  if (quality == "2" || quality == "3") return 2;
  if (quality == "1") return 1;
  return 0;
}

std::optional<double> numberIn(const std::map<std::string, std::string>& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->second.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(it->second.c_str(), &end);
  if (*end != '\0') return std::nullopt;
  return value;
}

}  // namespace

std::string qualityPathOf(const std::string& dataFilePath) {
  return dataFilePath + ".csv";
}

QualityRows parseQualityFile(std::string_view bytes) {
  QualityRows rows;
  size_t at = 0;
  const std::vector<std::string> header = csvRecord(bytes, at);
  while (at < bytes.size()) {
    const std::vector<std::string> fields = csvRecord(bytes, at);
    if (fields.size() != header.size()) continue;
    QualityRow row;
    for (size_t i = 0; i < fields.size() && i < header.size(); ++i) row[header[i]] = fields[i];
    const std::string& line = row["line"];
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos ||
        line.size() > 9) {
      continue;
    }
    rows[std::atoi(line.c_str())].push_back(std::move(row));
  }
  return rows;
}

namespace {

std::string fieldOf(const QualityRow& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

void attachRow(TrackPoint& point, QualityRow&& row, double hourOffset) {
  if (auto stamp = stampOfRow(fieldOf(row, "date"), fieldOf(row, "time"), hourOffset)) {
    point.time = *stamp;
  }
  point.quality = std::move(row);
  if (auto lat = numberIn(point.quality, "latitude")) point.position.latitude = *lat;
  if (auto lon = numberIn(point.quality, "longitude")) point.position.longitude = *lon;
}

}  // namespace

void attachQuality(Survey& survey, std::map<std::string, QualityRows> rowsByFile) {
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
        auto rows = file->second.find(segment[first].line);
        if (rows != file->second.end()) {
          std::vector<QualityRow>& lineRows = rows->second;
          for (size_t k = 0; k < lineRows.size() && k < end - first; ++k) {
            attachRow(segment[end - 1 - k], std::move(lineRows[lineRows.size() - 1 - k]),
                      survey.hourOffset);
          }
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
    for (const auto& [line, rows] : file->second) {
      for (const QualityRow& row : rows) {
        if (auto stamp = stampOfRow(fieldOf(row, "date"), fieldOf(row, "time"), hourOffset)) {
          int64_t days = stamp->local / 86400, seconds = stamp->local % 86400;
          if (seconds < 0) seconds += 86400, --days;
          return ClockReading{civilFromDays(days), static_cast<int>(seconds)};
        }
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
      auto q = point.quality.find("quality");
      if (q == point.quality.end() || levelOfQuality(q->second) < *filter.minFixLevel) return false;
    }
    if (filter.maxHdop) {
      const std::optional<double> hdop = numberIn(point.quality, "hdop");
      if (!hdop || *hdop > *filter.maxHdop) return false;
    }
    return true;
  };
  std::vector<Segment> kept;
  for (Segment& segment : survey.segments) {
    Segment remaining;
    for (TrackPoint& point : segment) {
      if (meets(point)) remaining.push_back(std::move(point));
    }
    if (!remaining.empty()) kept.push_back(std::move(remaining));
  }
  survey.segments = std::move(kept);
}

std::string gpxFixOf(const std::map<std::string, std::string>& quality) {
  auto field = [&quality](const char* key) {
    auto it = quality.find(key);
    return it == quality.end() ? std::string() : it->second;
  };
  const std::string q = field("quality");
  if (q == "0") return "none";
  if (q == "2" || q == "4" || q == "5") return "dgps";
  if (q == "3") return "pps";
  const std::string mode = field("fix");
  if (mode == "1") return "none";
  if (mode == "2") return "2d";
  if (mode == "3") return "3d";
  return {};
}

}  // namespace fixlog::exporter
