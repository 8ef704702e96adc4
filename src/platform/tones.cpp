/*
 * Plays tones one after another from a queue. tone() checks and queues a request, and startDue()
 * hands the front one to the sink once the clock reaches busyUntil_, then moves that time on by
 * the new tone's length. A queued tone starts only when startDue() runs, from tone(), service(),
 * the wait loop or an outside call.
 */
#include "platform/tones.h"

#include <algorithm>

#include "state/operation_error.h"

namespace fixlog {

ToneScheduler::ToneScheduler(TimeSource& time, ToneSink& sink, Interrupts& interrupts)
    : time_(time), sink_(sink), interrupts_(interrupts) {}

void ToneScheduler::tone(double hertz, double ticks) {
  if (hertz < 37 || hertz > 32767 || ticks < 0 || ticks > 65535) {
    throw OperationError(failure::kIllegalFunctionCall);
  }
  if (ticks == 0) {
    silence();
    return;
  }
  const auto micros = static_cast<int64_t>(ticks * 1'000'000 / 18.2);
  // Due tones leave the queue first, so the backlog counts only waiting ones. The limit is tested
  // before the new tone is added, so that tone may pass it.
  startDue();
  int64_t backlog = 0;
  for (const Request& r : queue_) backlog += r.micros;
  if (backlog > kMaxBacklogMicros) return;
  queue_.push_back({static_cast<int>(hertz), micros});
  startDue();
}

void ToneScheduler::startDue() {
  while (!queue_.empty()) {
    const int64_t now = time_.monotonicMicros();
    if (now < busyUntil_) return;
    const Request next = queue_.front();
    queue_.pop_front();
    sink_.play(next.hertz, next.micros);
    busyUntil_ = now + next.micros;
  }
}

int64_t ToneScheduler::serviceDueInMicros() const {
  if (queue_.empty()) return kNoDeadline;
  return std::max<int64_t>(0, busyUntil_ - time_.monotonicMicros());
}

void ToneScheduler::waitUntil(int64_t monotonicMicros) {
  for (;;) {
    interrupts_.checkpoint();
    startDue();
    const int64_t left = monotonicMicros - time_.monotonicMicros();
    if (left <= 0) return;
    // Short slices bring a long wait back to checkpoint() and startDue().
    time_.sleepMicros(std::min<int64_t>(left, 50'000));
  }
}

void ToneScheduler::waitUntilLastStarted() {
  while (!queue_.empty()) waitUntil(busyUntil_);
}

void ToneScheduler::waitUntilQuiet() {
  waitUntilLastStarted();
  waitUntil(busyUntil_);
}

void ToneScheduler::silence() {
  sink_.silence();
  queue_.clear();
  busyUntil_ = 0;
}

}  // namespace fixlog
