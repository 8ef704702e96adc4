#include "continuity/rotation.h"

#include <string>

namespace fixlog {

namespace {

constexpr int64_t kMicrosPerMinute = 60'000'000;
// The clock text rounds to the nearest second, so its minute turns half a
// second before the minute itself: the watch goes by the minute shown.
constexpr int64_t kShownAhead = 500'000;
constexpr int64_t kMicrosPerHour = 60 * kMicrosPerMinute;

// How much of a clock step counts toward the interval. The clock runs with
// the real time and is set to the receiver's at each time record; what a set
// moves it by counts as it is, forward or back, so the interval follows the
// clock's minutes. Whole hours of a set of an hour or more are a different
// hour or time zone (the machine's local time before the first record, an
// hour offset), not time gone by: only the rest counts.
int64_t countedStep(int64_t clockStep, int64_t elapsed) {
  const int64_t set = clockStep - elapsed;
  if (set < kMicrosPerHour && set > -kMicrosPerHour) return clockStep;
  const int64_t hours =
      (set + (set > 0 ? kMicrosPerHour / 2 : -kMicrosPerHour / 2)) / kMicrosPerHour;
  return clockStep - hours * kMicrosPerHour;
}

// Whole minutes of a span, rounded down (a span set back below zero too).
int64_t wholeMinutes(int64_t micros) {
  return micros >= 0 ? micros / kMicrosPerMinute
                     : -((-micros + kMicrosPerMinute - 1) / kMicrosPerMinute);
}

int64_t shown(int64_t clockMicros) {
  return clockMicros + kShownAhead;
}

}  // namespace

void startRotationInterval(RotationWatch& watch, int64_t clockMicros, int64_t monotonicMicros,
                           bool onReceiverTime) {
  const int64_t now = shown(clockMicros);
  watch.progressMicros = ((now % kMicrosPerMinute) + kMicrosPerMinute) % kMicrosPerMinute;
  watch.lastClockMicros = now;
  watch.lastMonotonicMicros = monotonicMicros;
  watch.startMonotonicMicros = monotonicMicros;
  watch.onReceiverTime = onReceiverTime;
}

bool rotationDue(RotationWatch& watch, float rotationMinutes, int64_t clockMicros,
                 int64_t monotonicMicros, bool onReceiverTime) {
  const int64_t now = shown(clockMicros);
  if (onReceiverTime && !watch.onReceiverTime) {
    // The first time record has just put the clock on the receiver's time: the
    // interval is taken to have begun that long ago by the receiver's clock.
    const int64_t elapsed = monotonicMicros - watch.startMonotonicMicros;
    const int64_t began = now - elapsed;
    watch.progressMicros =
        ((began % kMicrosPerMinute) + kMicrosPerMinute) % kMicrosPerMinute + elapsed;
    watch.onReceiverTime = true;
  } else {
    watch.progressMicros +=
        countedStep(now - watch.lastClockMicros, monotonicMicros - watch.lastMonotonicMicros);
  }
  watch.lastClockMicros = now;
  watch.lastMonotonicMicros = monotonicMicros;
  if (!(rotationMinutes > 0)) return false;  // 0 never rotates
  // The clock's minute is what reaches the target: a fraction of a minute
  // waits for the next whole one, so a file opened late in a minute is never
  // due at once (nor again at every pass of that minute).
  return static_cast<double>(wholeMinutes(watch.progressMicros)) >=
         static_cast<double>(rotationMinutes);
}

PhaseOutcome rotateDataFile(Recorder& recorder) {
  RecorderState& state = recorder.state;
  // The file is closed before the number moves on: a close that fails goes
  // to recovery, which takes the next number itself, so none is skipped.
  recorder.dataFile.close();
  const std::string closed = recorder.dataFile.next();
  recorder.io.tones.tone(500, 1);
  recorder.io.tones.tone(675, 1);
  recorder.io.tones.tone(800, 1);
  recorder.log.write("rotation", closed + " closed, next " + state.naming.dataFileName);
  state.sampling.skipNextTimeWrite = true;
  state.continuity.channelKeptOpen = recorder.io.serial.isOpen();
  return PhaseOutcome::done;
}

}  // namespace fixlog
