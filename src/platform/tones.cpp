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
  waitUntilQuiet();
  int64_t micros = static_cast<int64_t>(ticks * 1'000'000 / 18.2);
  sink_.play(static_cast<int>(hertz), micros);
  busyUntil_ = time_.monotonicMicros() + micros;
}

void ToneScheduler::waitUntilQuiet() {
  for (;;) {
    interrupts_.checkpoint();
    int64_t left = busyUntil_ - time_.monotonicMicros();
    if (left <= 0) return;
    time_.sleepMicros(std::min<int64_t>(left, 50'000));
  }
}

void ToneScheduler::silence() {
  sink_.silence();
  busyUntil_ = 0;
}

}  // namespace fixlog
