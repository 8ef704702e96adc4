#include "continuity/rotation.h"

#include <string>

#include "continuity/recovery.h"
#include "recorder/notice_line.h"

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
  watch.heldUntilMicros = 0;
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
             static_cast<double>(rotationMinutes) &&
         watch.progressMicros >= watch.heldUntilMicros;
}

void holdRotationToNextMinute(RotationWatch& watch) {
  watch.heldUntilMicros = (wholeMinutes(watch.progressMicros) + 1) * kMicrosPerMinute;
}

namespace {

// A name that is itself the trouble (taken by something that cannot be moved
// aside, refused by the system) is passed over for the next number; any
// other cause (a full disk, a directory that cannot be written) would strike
// every number alike.
bool nameFailure(const OperationError& failure) {
  return failure.message() == failure::kFileAlreadyOpen ||
         failure.message() == failure::kBadFileName;
}

constexpr int kNamesTried = 3;

}  // namespace

bool prepareRotation(Recorder& recorder) {
  RecorderState& state = recorder.state;
  const FileNaming current = state.naming;
  for (int tried = 1;; ++tried) {
    recorder.dataFile.moveToNextName();
    try {
      recorder.dataFile.openSuccessor();
      return true;
    } catch (const OperationError& failure) {
      if (nameFailure(failure) && tried < kNamesTried) continue;
      const std::string next = state.naming.dataFileName;
      state.naming = current;
      holdRotationToNextMinute(state.rotation);
      const std::string why = deviceErrorCause(recorder, failure);
      recorder.noticeLine.raise(Notice::rotationHeld, "Cannot start " + next + " (" + why +
                                                          "): still in " + current.dataFileName);
      recorder.log.write("rotation", "cannot create " + next + ": " + failure.what() + " (" +
                                         failure.detail() + "); recording goes on in " +
                                         current.dataFileName + ", next try in a minute");
      return false;
    }
  }
}

PhaseOutcome rotateDataFile(Recorder& recorder) {
  RecorderState& state = recorder.state;
  const std::string closed = recorder.dataFile.changeToSuccessor();
  recorder.io.tones.tone(500, 1);
  recorder.io.tones.tone(675, 1);
  recorder.io.tones.tone(800, 1);
  recorder.log.write("rotation", closed + " closed, next " + state.naming.dataFileName);
  recorder.noticeLine.clear(Notice::rotationHeld);
  state.sampling.skipNextTimeWrite = true;
  state.continuity.channelKeptOpen = recorder.io.receiver.isOpen();
  return PhaseOutcome::done;
}

}  // namespace fixlog
