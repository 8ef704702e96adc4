// Which of the event log's lines belong to a survey, and when they happened.

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "report_model.h"

namespace fixlog::exporter {
namespace {

constexpr int64_t kDay = 86400;

struct LocalSpan {
  int64_t first = 0, last = 0;  // local seconds of a file's first and last timed record
};

int64_t floorDay(int64_t seconds) {
  return (seconds >= 0 ? seconds : seconds - kDay + 1) / kDay;
}

// The local instant with the clock's time of day nearest the span (inside it
// if it can be); among several inside, the first not before `notBefore`.
int64_t resolve(const TimeOfDay& clock, const LocalSpan& span, int64_t notBefore) {
  std::optional<int64_t> best;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (int64_t day = floorDay(span.first) - 1; day <= floorDay(span.last) + 1; ++day) {
    const int64_t t = day * kDay + clock.secondsOfDay();
    const int64_t distance = t < span.first ? span.first - t : t > span.last ? t - span.last : 0;
    const bool better = distance < bestDistance ||
                        (distance == bestDistance && *best < notBefore && t >= notBefore);
    if (better) best = t, bestDistance = distance;
  }
  return *best;
}

// «opened S.000» → «S.000»; empty for any other detail.
std::string openedFile(const LogEvent& event) {
  constexpr std::string_view kOpened = "opened ";
  if (event.name != "file" || !event.details.starts_with(kOpened)) return {};
  return event.details.substr(kOpened.size());
}

}  // namespace

SurveyEvents eventsOfSurvey(const std::vector<LogEvent>& log, const Survey& survey) {
  SurveyEvents events;
  events.logRead = true;
  std::map<std::string, LocalSpan> spans;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) {
      if (!point.time) continue;
      auto [it, added] =
          spans.try_emplace(point.file, LocalSpan{point.time->local, point.time->local});
      if (!added) it->second.last = point.time->local;
    }
  }
  std::map<std::string, size_t> lastOpen;
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string file = openedFile(log[i]);
    if (spans.contains(file)) lastOpen[file] = i;
  }
  auto isLastOpen = [&](const std::string& file, size_t at) {
    auto it = lastOpen.find(file);
    return it != lastOpen.end() && it->second == at;
  };
  const int64_t offset = std::llround(survey.hourOffset * 3600);
  auto utc = [offset](int64_t local) { return static_cast<UtcSeconds>(local - offset); };

  std::optional<std::string> current;  // the survey's file this run has open
  // Where an outage and a pause began; kNone while there is none.
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
  int64_t outageStart = kNone, pauseStart = kNone;
  int64_t latest = kNone;
  auto endOutage = [&](int64_t end) {
    if (outageStart != kNone) events.outages.push_back({{utc(outageStart), utc(end)}, false});
    outageStart = kNone;
  };
  for (size_t i = 0; i < log.size(); ++i) {
    const LogEvent& event = log[i];
    if (event.name == "start") {
      endOutage(outageStart);
      current.reset();
      pauseStart = kNone;
    } else if (event.name == "file" && !openedFile(event).empty()) {
      const std::string file = openedFile(event);
      current = isLastOpen(file, i) ? std::optional(file) : std::nullopt;
    } else if (event.name == "backup") {
      // «S.000 existed: kept as S.000.~1~», or its quality file's: counted
      // when the next open of that data file is the one that made the survey's.
      const std::string kept = event.details.substr(0, event.details.find(" existed"));
      const std::string file = kept.ends_with(".csv") ? kept.substr(0, kept.size() - 4) : kept;
      for (size_t j = i + 1; j < log.size(); ++j) {
        if (openedFile(log[j]) != file) continue;
        if (isLastOpen(file, j)) events.backups.push_back(event.details);
        break;
      }
    } else if (event.name == "back") {
      // «recording again in S.004 after an outage of 12 s»
      constexpr std::string_view kIn = "recording again in ", kAfter = " after an outage of ";
      const size_t after = event.details.find(kAfter);
      if (!event.details.starts_with(kIn) || after == std::string::npos) continue;
      const std::string file = event.details.substr(kIn.size(), after - kIn.size());
      auto span = spans.find(file);
      if (span == spans.end()) continue;
      const int64_t back = resolve(event.clock, span->second, latest);
      const int64_t seconds = std::atoll(event.details.c_str() + after + kAfter.size());
      events.outages.push_back({{utc(back - seconds), utc(back)}, true});
      ++events.recoveries;
      outageStart = kNone;
      current = file;
      latest = back;
    } else if (current) {
      const int64_t at = resolve(event.clock, spans[*current], latest);
      latest = at;
      if (event.name == "device-error") {
        if (outageStart == kNone) outageStart = at;
        current.reset();
      } else if (event.name == "pause") {
        pauseStart = at;
      } else if (event.name == "resume" && pauseStart != kNone) {
        events.pauses.push_back({utc(pauseStart), utc(at)});
        pauseStart = kNone;
      } else if (event.name == "end") {
        current.reset();
      }
    } else if (event.name == "end" && outageStart != kNone) {
      endOutage(resolve(event.clock, {outageStart, outageStart}, outageStart));
    }
  }
  endOutage(outageStart);  // the log ends inside it: its length is unknown
  return events;
}

}  // namespace fixlog::exporter
