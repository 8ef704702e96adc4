#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time_source.h"

namespace fixlog {

// The program's clock: the machine's local time plus an offset that setTime
// moves. With system sync on, setTime also sets the machine's clock (UTC).
class Clock {
 public:
  explicit Clock(TimeSource& source);

  // "hh:mm:ss", rounded to the nearest second (23:59:59.5 gives 00:00:00).
  std::string timeText();
  // "mm-dd-yyyy".
  std::string dateText();
  // Takes h[h]{:|.}m[m]{:|.}s[s]; sets the time of day with zero hundredths,
  // keeping the date. A bad text raises "Illegal function call" and changes
  // nothing.
  void setTime(std::string_view text);

  // CLOCK = system: setTime also sets the machine's clock to the time shown
  // less `hourOffset` hours (the receiver's UTC). A refusal is ignored.
  void enableSystemSync(double hourOffset);

  TimeSource& source() { return source_; }

 private:
  int64_t nowMicros();
  TimeSource& source_;
  int64_t offsetMicros_ = 0;
  bool systemSync_ = false;
  double hourOffset_ = 0;
};

}  // namespace fixlog
