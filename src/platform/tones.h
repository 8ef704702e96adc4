#pragma once

#include <cstdint>
#include <deque>

#include "platform/event_wait.h"
#include "platform/interrupts.h"
#include "platform/time_source.h"
#include "platform/tone_sink.h"

namespace fixlog {

// Keeps the timing of the tone service without ever holding the caller up: a
// request starts at once when no tone sounds, else it is queued to start when
// the tone before it ends; the last one plays on. The program's wait watches
// the queue's next start (a watched input with a deadline and no descriptor).
class ToneScheduler : public WatchedInput {
 public:
  // Tones queued beyond this much sounding time are dropped: a receiver
  // whose records ask for tones faster than they play never builds a backlog.
  static constexpr int64_t kMaxBacklogMicros = 1'000'000;

  ToneScheduler(TimeSource& time, ToneSink& sink, Interrupts& interrupts);

  // Frequency 37..32767 Hz, duration 0..65535 clock ticks (0 silences);
  // otherwise "Illegal function call". Never waits.
  void tone(double hertz, double ticks);
  // Waits until the last tone asked for has started: the pace the tones
  // kept when each request waited for the one before.
  void waitUntilLastStarted();
  // Waits until no tone is sounding (the bell waits for this).
  void waitUntilQuiet();
  // Stops any tone at once and forgets the queued ones (every way out).
  void silence();
  // Starts the queued tones whose time has come.
  void startDue();
  size_t queued() const { return queue_.size(); }

  int watchedDescriptor() const override { return -1; }
  int64_t serviceDueInMicros() const override;
  void service() override { startDue(); }
  bool hasInput() const override { return false; }

 private:
  struct Request {
    int hertz;
    int64_t micros;
  };
  void waitUntil(int64_t monotonicMicros);

  TimeSource& time_;
  ToneSink& sink_;
  Interrupts& interrupts_;
  std::deque<Request> queue_;
  int64_t busyUntil_ = 0;  // monotonic micros at which the current tone ends
};

}  // namespace fixlog
