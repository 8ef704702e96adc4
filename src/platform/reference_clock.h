#pragma once

#include <cstdint>
#include <string>

namespace fixlog {

// One measurement of the receiver as a clock: when the machine read the
// epoch, and how far the receiver's UTC was from the machine's then.
struct ClockSample {
  // The machine's UTC (CLOCK_REALTIME) when the epoch's first byte was read.
  int64_t machineUtcMicros = 0;
  // The receiver's UTC less machineUtcMicros, in seconds.
  double offsetSeconds = 0;
  // 0 normal, 1 a leap second is inserted at the end of the day, 2 deleted.
  int leap = 0;
};

// A time daemon that takes the receiver as a reference clock (chronyd's SOCK
// driver). It never sets the machine's clock itself: the daemon decides.
class ReferenceClock {
 public:
  virtual ~ReferenceClock() = default;
  // Hands one sample over without waiting; empty when it went, else why it
  // did not ("no chronyd listening at /run/chrony.gps.sock").
  virtual std::string send(const ClockSample& sample) = 0;
  // Where samples go, for the operator ("/run/chrony.gps.sock").
  virtual std::string destination() const = 0;
};

}  // namespace fixlog
