#pragma once

#include <cstdint>

#include "platform/interrupts.h"

namespace fixlog {

// The machine's time, behind a seam so tests can move it by hand.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Local civil time: microseconds since 1970-01-01 00:00 of the local zone
  // (the UTC epoch count shifted by the zone's offset).
  virtual int64_t localMicros() = 0;
  // A monotonic count of microseconds, for measuring waits.
  virtual int64_t monotonicMicros() = 0;
  // Sleeps for about this long; a fake advances its time instead.
  virtual void sleepMicros(int64_t micros) = 0;
  // Sleeps like sleepMicros, but a stop request ends the sleep at once.
  virtual void sleepUnlessStopped(int64_t micros, const Interrupts& interrupts) {
    (void)interrupts;
    sleepMicros(micros);
  }
  // Sets the machine's clock to a UTC instant (microseconds since the epoch).
  // Returns false when the system refuses.
  virtual bool setSystemUtcMicros(int64_t utcMicros) = 0;
};

inline constexpr int64_t kMicrosPerTick = 1'000'000 * 10 / 182;  // one 18.2th of a second

}  // namespace fixlog
