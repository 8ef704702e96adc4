#pragma once

#include <cstdint>
#include <functional>

#include "platform/time_source.h"

namespace fixlog {

// The machine's clocks: local civil time is CLOCK_REALTIME shifted by the
// zone's offset at that instant (so summer time is followed), waits are
// measured on CLOCK_MONOTONIC. Read by the program thread only.
class LinuxTimeSource : public TimeSource {
 public:
  int64_t localMicros() override;
  int64_t utcMicros() override;  // CLOCK_REALTIME
  int64_t monotonicMicros() override;
  // Returns early when a signal arrives, so a break is seen without delay;
  // every caller loops on the time anyway.
  void sleepMicros(int64_t micros) override;
  void sleepUnlessStopped(int64_t micros, const Interrupts& interrupts) override;
  // clock_settime(CLOCK_REALTIME); false without the privilege (CAP_SYS_TIME).
  bool setSystemUtcMicros(int64_t utcMicros) override;

  // Runs before every sleep (the screen's pending frame goes out then).
  void setBeforeSleep(std::function<void()> hook) { beforeSleep_ = std::move(hook); }

 private:
  std::function<void()> beforeSleep_;
  // The second the zone's offset was last looked up for, and that offset.
  int64_t offsetSecond_ = INT64_MIN;
  long zoneOffset_ = 0;
};

}  // namespace fixlog
