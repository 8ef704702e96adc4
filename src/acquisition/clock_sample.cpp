#include "acquisition/clock_sample.h"

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "recorder/notice_line.h"

namespace fixlog {
namespace {

// The digits of `field` from `at`, `count` of them, as a number; -1 when not digits.
int digitsAt(std::string_view field, size_t at, size_t count) {
  if (field.size() < at + count) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view fieldAt(std::string_view body, int index) {
  for (int i = 0; i < index; ++i) {
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return {};
    body.remove_prefix(comma + 1);
  }
  return body.substr(0, body.find(','));
}

}  // namespace

std::optional<int64_t> receiverUtcMicros(std::string_view zdaBody) {
  const std::string_view time = fieldAt(zdaBody, 0);
  const int hour = digitsAt(time, 0, 2), minute = digitsAt(time, 2, 2),
            second = digitsAt(time, 4, 2);
  const std::string_view dayField = fieldAt(zdaBody, 1), monthField = fieldAt(zdaBody, 2),
                         yearField = fieldAt(zdaBody, 3);
  const int day = dayField.size() == 2 ? digitsAt(dayField, 0, 2) : -1;
  const int month = monthField.size() == 2 ? digitsAt(monthField, 0, 2) : -1;
  const int year = yearField.size() == 4 ? digitsAt(yearField, 0, 4) : -1;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || day < 1 ||
      day > 31 || month < 1 || month > 12 || year < 1970) {
    return std::nullopt;
  }
  // The fraction of the second, to the microsecond.
  int64_t micros = 0;
  if (time.size() > 6) {
    if (time[6] != '.') return std::nullopt;
    int64_t scale = 100'000;
    for (size_t i = 7; i < time.size(); ++i) {
      if (time[i] < '0' || time[i] > '9') return std::nullopt;
      micros += (time[i] - '0') * scale;
      scale /= 10;
    }
  }
  return civilMicros(year, month, day, hour, minute, second, micros);
}

std::optional<ClockSample> clockSampleOf(std::string_view zdaBody, int64_t machineUtcMicros,
                                         bool receiverDate) {
  std::optional<int64_t> receiver = receiverUtcMicros(zdaBody);
  if (!receiver) return std::nullopt;
  if (!receiverDate) {
    // The date is not the receiver's: its time of day on the machine's UTC day
    // nearest to it, so a record just after midnight is not a day out.
    const int64_t timeOfDay = (*receiver % kMicrosPerDay + kMicrosPerDay) % kMicrosPerDay;
    const int64_t day =
        machineUtcMicros - (machineUtcMicros % kMicrosPerDay + kMicrosPerDay) % kMicrosPerDay;
    int64_t nearest = day + timeOfDay;
    for (const int64_t other : {nearest - kMicrosPerDay, nearest + kMicrosPerDay}) {
      if (std::llabs(other - machineUtcMicros) < std::llabs(nearest - machineUtcMicros)) {
        nearest = other;
      }
    }
    receiver = nearest;
  }
  ClockSample sample;
  sample.machineUtcMicros = machineUtcMicros;
  sample.offsetSeconds = static_cast<double>(*receiver - machineUtcMicros) / 1e6;
  // NMEA 0183's sentences announce no leap second: chronyd takes it from its
  // other sources or its leap-second table.
  sample.leap = 0;
  return sample;
}

void sendClockSample(Recorder& recorder, std::string_view zdaBody) {
  ReferenceClock* reference = recorder.referenceClock;
  if (!reference) return;
  const std::optional<int64_t> epoch = recorder.io.receiver.lastLineEpochMicros();
  if (!epoch) return;
  // The epoch's instant on the machine's UTC clock, measured back from now on
  // the monotonic one, so a clock stepped meanwhile cannot skew it.
  TimeSource& time = recorder.io.time;
  const int64_t machineUtc = time.utcMicros() - (time.monotonicMicros() - *epoch);
  // With the time taken from the position sentence, the date beside it is
  // the program's own clock's, not the receiver's.
  const bool receiverDate = recorder.state.intake.choice.time != TimeSentence::fix;
  const std::optional<ClockSample> sample = clockSampleOf(zdaBody, machineUtc, receiverDate);
  if (!sample) return;
  const std::string problem = reference->send(*sample);
  const bool wasRefused = recorder.noticeLine.raised(Notice::clockSamples);
  if (problem.empty()) {
    if (wasRefused) {
      recorder.noticeLine.clear(Notice::clockSamples);
      recorder.log.write("clock", "samples reach " + reference->destination() + " again");
    }
    return;
  }
  if (!wasRefused) recorder.log.write("clock", "samples not taken: " + problem);
  recorder.noticeLine.raise(Notice::clockSamples, "Clock samples not taken: " + problem);
}

}  // namespace fixlog
