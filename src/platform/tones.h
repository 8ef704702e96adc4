#pragma once

#include <cstdint>

#include "platform/interrupts.h"
#include "platform/time_source.h"
#include "platform/tone_sink.h"

namespace fixlog {

// Keeps the timing of the tone service: a request waits until the tone before
// it has ended, starts its own and returns at once; the last one plays on.
class ToneScheduler {
 public:
  ToneScheduler(TimeSource& time, ToneSink& sink, Interrupts& interrupts);

  // Frequency 37..32767 Hz, duration 0..65535 clock ticks (0 silences);
  // otherwise "Illegal function call".
  void tone(double hertz, double ticks);
  // Waits until no tone is sounding (the bell waits for this).
  void waitUntilQuiet();
  // Stops any tone at once (every way out of the program).
  void silence();

 private:
  TimeSource& time_;
  ToneSink& sink_;
  Interrupts& interrupts_;
  int64_t busyUntil_ = 0;  // monotonic micros at which the current tone ends
};

}  // namespace fixlog
