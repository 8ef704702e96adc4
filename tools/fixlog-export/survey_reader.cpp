#include "survey_reader.h"

#include <algorithm>
#include <tuple>

namespace fixlog::exporter {

std::optional<DataFileName> dataFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || dot + 1 == fileName.size()) return std::nullopt;
  const std::string extension = fileName.substr(dot + 1);
  if (extension.size() > 9 || !std::all_of(extension.begin(), extension.end(),
                                           [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return DataFileName{path, fileName, fileName.substr(0, dot), std::stol(extension)};
}

std::vector<DataFileName> orderDataFiles(std::vector<DataFileName> files) {
  auto key = [](const DataFileName& f) {
    const std::string stem =
        f.path.substr(0, f.path.size() - (f.fileName.size() - f.baseName.size()));
    return std::make_tuple(stem, f.number);
  };
  std::stable_sort(files.begin(), files.end(),
                   [&](const DataFileName& a, const DataFileName& b) { return key(a) < key(b); });
  return files;
}

std::vector<std::string_view> splitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const bool lastWithoutEnd = end == std::string_view::npos;
    if (lastWithoutEnd) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

namespace {

bool startsWithSixDigitTime(std::string_view text) {
  if (text.size() < 6 || (text.size() > 6 && text[6] != ' ')) return false;
  for (char c : text.substr(0, 6)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The header line is the first line of a run's first file. The run's first
// time record never writes a six-digit time (it writes none, or HH:MM:SS
// before a tag), so a first line that reads as a time with no position is a
// header that starts with digits.
bool isHeader(const SourceFile& file, size_t index, std::string_view text,
              const LineReading& reading) {
  if (index != 0 || file.name.number != 0) return false;
  return !reading.record || (reading.record->positions.empty() && startsWithSixDigitTime(text));
}

// The local times of a file's records, in order.
std::vector<TimeOfDay> recordTimes(const SourceFile& file) {
  std::vector<TimeOfDay> times;
  const std::vector<std::string_view> lines = splitLines(file.text);
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string_view text = lines[index];
    if (text.empty()) continue;
    const LineReading reading = readDataLine(text);
    if (isHeader(file, index, text, reading)) continue;
    if (reading.record && reading.record->time) times.push_back(*reading.record->time);
  }
  return times;
}

CivilDate firstDay(const std::vector<SourceFile>& files, const DateRule& rule) {
  if (rule.kind == DateRule::Kind::given || files.empty()) return rule.reading.date;
  if (rule.kind == DateRule::Kind::after) {
    // The first file's last change came just after its last record: date
    // that one, then count back the days its records span.
    const std::vector<TimeOfDay> times = recordTimes(files.front());
    if (!times.empty()) {
      SurveyClock span({1970, 1, 1}, 0);
      int64_t first = 0, last = 0;
      for (size_t i = 0; i < times.size(); ++i) {
        last = span.stamp(times[i]).local;
        if (i == 0) first = last;
      }
      constexpr int64_t kDay = 86400;
      const int64_t days = last / kDay - first / kDay;
      return civilFromDays(daysFromCivil(nearestDay(rule.reading, times.back())) - days);
    }
  }
  for (const SourceFile& file : files) {
    const std::vector<TimeOfDay> times = recordTimes(file);
    if (!times.empty()) return nearestDay(rule.reading, times.front());
  }
  return rule.reading.date;
}

}  // namespace

Survey buildSurvey(const std::vector<SourceFile>& files, const SurveyOptions& options,
                   const LineReport& report) {
  Survey survey;
  survey.hourOffset = options.hourOffset;
  SurveyClock clock(firstDay(files, options.date), options.hourOffset);
  Segment current;
  auto endSegment = [&] {
    // Gives back what growing point by point reserved: up to as much again.
    current.shrink_to_fit();
    if (!current.empty()) survey.segments.push_back(std::move(current));
    current.clear();
  };
  std::optional<int64_t> lastUtc;

  for (const SourceFile& file : files) {
    endSegment();
    if (survey.name.empty()) survey.name = file.name.baseName;
    const std::vector<std::string_view> lines = splitLines(file.text);
    for (size_t index = 0; index < lines.size(); ++index) {
      const std::string_view text = lines[index];
      const int lineNumber = static_cast<int>(index) + 1;
      if (text.empty()) {  // a pause after a complete record
        endSegment();
        continue;
      }
      const LineReading reading = readDataLine(text);
      if (isHeader(file, index, text, reading)) {
        if (survey.header.empty()) survey.header = std::string(text);
        continue;
      }
      for (const std::string& problem : reading.problems)
        report(file.name.path, lineNumber, problem);
      if (!reading.record) continue;
      const DataLine& record = *reading.record;

      std::optional<Stamp> stamp;
      if (record.time) {
        stamp = clock.stamp(*record.time);
        if (lastUtc && options.gapSeconds > 0 && stamp->utc - *lastUtc > options.gapSeconds) {
          endSegment();
        }
        lastUtc = stamp->utc;
      }
      if (record.positions.empty()) {
        if (!record.tag.empty()) {
          report(file.name.path, lineNumber,
                 "tag \"" + record.tag + "\" has no position; left out");
        }
        continue;
      }
      for (size_t i = 0; i < record.positions.size(); ++i) {
        const bool last = i + 1 == record.positions.size();
        current.push_back(TrackPoint{record.positions[i], last ? stamp : std::nullopt,
                                     file.name.fileName, lineNumber, last ? record.tag : ""});
      }
      // A line ended after its positions is a pause taken between a position
      // and its time; a pause taken after a record leaves an empty line instead.
      if (!record.time && record.tag.empty()) endSegment();
    }
  }
  endSegment();
  return survey;
}

}  // namespace fixlog::exporter
