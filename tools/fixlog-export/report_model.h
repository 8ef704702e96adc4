#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "event_log_reader.h"
#include "survey.h"

namespace fixlog::exporter {

// What a record's fix was, from its quality row, worst first.
enum class FixKind { unknown, none, gps, dgps, floatRtk, fixed };
inline constexpr size_t kFixKinds = 6;

// «no quality row», «no fix», «GPS», «DGPS», «RTK float», «RTK fixed».
const char* fixKindName(FixKind kind);
// GGA's quality: 1 GPS, 2 DGPS and 3 PPS, 5 float, 4 fixed; 0 and the
// estimated, manual and simulated fixes (6, 7, 8) are no fix.
FixKind fixKindOf(const QualityRow& quality);

// An instant on the receiver's UTC clock: seconds since 1970-01-01, with the
// fraction the quality file gives.
using UtcSeconds = double;

struct TimeSpan {
  UtcSeconds start = 0;
  UtcSeconds end = 0;
};

// The receiver gone: from the first device error to the record that came back.
struct Outage {
  TimeSpan span;
  bool recovered = false;  // false: the run ended before the receiver came back
};

// What the event log says about the survey's own files (see eventsOfSurvey).
struct SurveyEvents {
  bool logRead = false;
  std::vector<Outage> outages;
  size_t recoveries = 0;
  std::vector<std::string> backups;  // «SURVEY.000 existed: kept as SURVEY.000.~1~»
  std::vector<TimeSpan> pauses;
};

// Picks the events of the runs that wrote the survey's files: for each file
// the last run that opened it (a later run of the same name would have kept
// it as a backup). The recorder's clock gives each event's time of day; its
// date is the one that puts it nearest the records of the file then open.
SurveyEvents eventsOfSurvey(const std::vector<LogEvent>& log, const Survey& survey);

// One timed record, for the plots: NaN where its row has no value.
struct Epoch {
  UtcSeconds utc = 0;
  FixKind kind = FixKind::unknown;
  size_t segment = 0;
  double satellites, hdop, pdop, vdop, sigmaLatitude, sigmaLongitude, sigmaAltitude, correctionAge;
};

struct TaggedPoint {
  std::string tag;  // UTF-8
  Stamp time;
  UtcSeconds utc = 0;
  std::string latitude, longitude;  // every digit recorded
  FixKind kind = FixKind::unknown;
  std::string satellites, hdop;
  std::string averaged, sdNorth, sdEast;  // empty unless the point is a mean
  std::string source;                     // «S.000 line 3»
};

struct ReportSummary {
  std::string name;    // UTF-8
  std::string header;  // UTF-8
  double hourOffset = 0;
  std::vector<std::string> files;
  size_t records = 0;    // data file lines that hold a timed position
  size_t epochs = 0;     // positions with a time: what the time axis counts
  size_t positions = 0;  // every position, timed or not
  size_t segments = 0;
  bool timed = false;  // false: no record has a time, the span below is empty
  TimeSpan span;       // first to last record
  // Each record holds its fix until the next record of its segment; the last
  // of a segment holds it for the survey's usual interval between records.
  std::array<double, kFixKinds> secondsByKind{};
  std::array<size_t, kFixKinds> recordsByKind{};
  double recordedSeconds() const;
  double durationSeconds() const { return span.end - span.start; }
  bool logRead = false;
  size_t outages = 0;
  double outageSeconds = 0;
  size_t recoveries = 0;
  std::vector<std::string> backups;
};

struct Report {
  ReportSummary summary;
  std::vector<Epoch> epochs;
  std::vector<Outage> outages;
  std::vector<TimeSpan> pauses;
  std::vector<TaggedPoint> tags;
};

// The receiver UTC time of a timed record: its quality row's date and time
// when it has them (with their fraction), else the data file's second.
UtcSeconds utcOf(const TrackPoint& point);

Report buildReport(const Survey& survey, std::vector<std::string> files,
                   const SurveyEvents& events);

}  // namespace fixlog::exporter
