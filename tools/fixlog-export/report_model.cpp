/*
 * Condenses a survey and its logged events into the report's figures. One pass over the segments
 * turns the timed points into epochs and copies out the tagged ones. The span, the time held by
 * each fix kind and the counts per kind are then worked out from the epochs, so that list must be
 * complete first. Numbers and times come from the text of the quality rows: an unreadable number
 * becomes NaN, and an unreadable time gives way to the data file's own.
 */
#include "report_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "export_text.h"
#include "survey_date.h"

namespace fixlog::exporter {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// NaN stands for an empty cell, for text left over after the number, as in 7x, and for an infinite
// value, so that a missing reading never passes for a zero.
double numberIn(const QualityRow& row, const char* key) {
  const std::string text(row.field(key));
  if (text.empty()) return kMissing;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(value) ? value : kMissing;
}

// «YYYY-MM-DD» and «HH:MM:SS[.fff]» as UTC seconds; nothing for other texts.
std::optional<UtcSeconds> rowTime(const std::string& date, const std::string& time) {
  const auto day = parseIsoDate(date);
  if (!day || time.size() < 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
  // The digits are checked first because atoi below would turn other characters into 0 without
  // complaint.
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (time[i] < '0' || time[i] > '9') return std::nullopt;
  }
  double fraction = 0;
  if (time.size() > 8) {
    char* end = nullptr;
    // Reading starts at the point itself, so .40 gives 0.4. A lone point converts nothing, leaves
    // end on the point and is refused.
    fraction = std::strtod(time.c_str() + 8, &end);
    if (time[8] != '.' || *end != '\0') return std::nullopt;
  }
  const int hours = std::atoi(time.substr(0, 2).c_str());
  const int minutes = std::atoi(time.substr(3, 2).c_str());
  const int seconds = std::atoi(time.substr(6, 2).c_str());
  return static_cast<double>(daysFromCivil(*day) * 86400 + hours * 3600 + minutes * 60 + seconds) +
         fraction;
}

// The usual time between two records of a segment: the median step.
double usualInterval(const std::vector<Epoch>& epochs) {
  // Repeated or backward times and jumps between segments give no step, so a long gap that starts
  // a new segment does not stretch the usual interval.
  std::vector<double> steps;
  for (size_t i = 1; i < epochs.size(); ++i) {
    if (epochs[i].segment == epochs[i - 1].segment && epochs[i].utc > epochs[i - 1].utc) {
      steps.push_back(epochs[i].utc - epochs[i - 1].utc);
    }
  }
  // With no step to judge by, as for a single record, one second is assumed.
  if (steps.empty()) return 1;
  // For an even count this is the upper of the two middle steps: 1, 1, 2 and 5 give 2.
  auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

}  // namespace

const char* fixKindName(FixKind kind) {
  switch (kind) {
    case FixKind::unknown:
      return "no quality row";
    case FixKind::none:
      return "no fix";
    case FixKind::gps:
      return "GPS";
    case FixKind::dgps:
      return "DGPS";
    case FixKind::floatRtk:
      return "RTK float";
    case FixKind::fixed:
      return "RTK fixed";
  }
  return "";
}

FixKind fixKindOf(const QualityRow& quality) {
  if (quality.empty()) return FixKind::unknown;
  const std::string_view q = quality.field("quality");
  if (q == "1") return FixKind::gps;
  if (q == "2" || q == "3") return FixKind::dgps;
  if (q == "4") return FixKind::fixed;
  if (q == "5") return FixKind::floatRtk;
  if (q.empty()) return FixKind::unknown;  // a receiver without GGA
  // Whatever matched nothing above ends here, unknown texts included.
  return FixKind::none;
}

UtcSeconds utcOf(const TrackPoint& point) {
  if (auto time = rowTime(std::string(point.quality.field("date")),
                          std::string(point.quality.field("time")))) {
    return *time;
  }
  // A point without any time gives 0, which would read as 1970; buildReport skips such points
  // before it calls this.
  return point.time ? static_cast<double>(point.time->utc) : 0;
}

double ReportSummary::recordedSeconds() const {
  // The jump from one segment to the next is in no kind's total, so this sum generally differs
  // from durationSeconds.
  double total = 0;
  for (double seconds : secondsByKind) total += seconds;
  return total;
}

Report buildReport(const Survey& survey, std::vector<std::string> files,
                   const SurveyEvents& events) {
  Report report;
  ReportSummary& summary = report.summary;
  summary.name = utf8Text(survey.name);
  summary.header = utf8Text(survey.header);
  summary.hourOffset = survey.hourOffset;
  summary.files = std::move(files);
  summary.positions = survey.pointCount();
  summary.segments = survey.segments.size();
  // Reserved at once: a day's epochs grown one by one would hold up to twice as many.
  report.epochs.reserve(summary.positions - survey.untimedCount());

  const TrackPoint* lastTimed = nullptr;
  for (size_t s = 0; s < survey.segments.size(); ++s) {
    for (const TrackPoint& point : survey.segments[s]) {
      if (!point.time) continue;
      // Timed positions that follow one another from the same file and line count as one record
      // but stay separate epochs.
      if (!lastTimed || lastTimed->line != point.line || lastTimed->file != point.file) {
        ++summary.records;
      }
      lastTimed = &point;
      const auto& row = point.quality;
      // Values go to Epoch's fields by position, so this order must follow the declaration.
      Epoch epoch{utcOf(point),
                  fixKindOf(row),
                  s,
                  numberIn(row, "satellites"),
                  numberIn(row, "hdop"),
                  numberIn(row, "pdop"),
                  numberIn(row, "vdop"),
                  numberIn(row, "sigma_latitude"),
                  numberIn(row, "sigma_longitude"),
                  numberIn(row, "sigma_altitude"),
                  numberIn(row, "correction_age")};
      if (!point.tag.empty()) {
        // The row's own texts are copied here, not the numbers parsed above, so the digits stay as
        // recorded.
        report.tags.push_back(
            {utf8Text(point.tag), *point.time, epoch.utc, latitudeText(point), longitudeText(point),
             epoch.kind, std::string(row.field("satellites")), std::string(row.field("hdop")),
             std::string(row.field("averaged")), std::string(row.field("sd_north")),
             std::string(row.field("sd_east")), sourceText(point)});
      }
      report.epochs.push_back(epoch);
    }
  }

  const std::vector<Epoch>& epochs = report.epochs;
  summary.epochs = epochs.size();
  summary.timed = !epochs.empty();
  if (summary.timed) {
    // The extremes are searched for because epochs stand in segment order: where times run
    // backwards, the first and last elements need not be the earliest and latest.
    auto [first, last] = std::minmax_element(
        epochs.begin(), epochs.end(), [](const Epoch& a, const Epoch& b) { return a.utc < b.utc; });
    summary.span = {first->utc, last->utc};
  }
  const double usual = usualInterval(epochs);
  for (size_t i = 0; i < epochs.size(); ++i) {
    const bool lastOfSegment = i + 1 == epochs.size() || epochs[i + 1].segment != epochs[i].segment;
    // A step back in time counts as 0, not as negative time. Records at 0.4, 1, 2, 3 and 4 s of
    // one segment hold for 0.6, 1, 1, 1 and, for the last, the usual interval.
    const double held = lastOfSegment ? usual : std::max(0.0, epochs[i + 1].utc - epochs[i].utc);
    const auto kind = static_cast<size_t>(epochs[i].kind);
    summary.secondsByKind[kind] += held;
    ++summary.recordsByKind[kind];
  }

  summary.logRead = events.logRead;
  summary.outages = events.outages.size();
  for (const Outage& outage : events.outages) {
    summary.outageSeconds += outage.span.end - outage.span.start;
  }
  summary.recoveries = events.recoveries;
  summary.backups = events.backups;
  report.outages = events.outages;
  report.pauses = events.pauses;
  return report;
}

}  // namespace fixlog::exporter
