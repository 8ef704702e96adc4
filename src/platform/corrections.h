#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fixlog {

// How the corrections for an RTK receiver fare, for row 17 and the log.
struct CorrectionsReport {
  // Why no corrections reach the receiver now (the caster refused, cannot be
  // reached, the port is read-only); empty while all is well.
  std::string problem;
  // Whether corrections have reached the receiver since the connection was made.
  bool flowing = false;
  // Microseconds since the last corrections reached the receiver.
  int64_t ageMicros = 0;
  // Bytes a second written to the receiver, over the last few seconds.
  double bytesPerSecond = 0;
};

// Corrections fetched for the receiver from a caster, written to the
// receiver's port beside the reading. The recorder hears it of each GGA (for
// network mounts, which place their virtual station from it) and asks how it
// fares; the fetching and writing happen in the program's one wait.
class CorrectionsFeed {
 public:
  virtual ~CorrectionsFeed() = default;
  // The receiver's newest GGA line, as intake read it.
  virtual void hearGga(std::string_view line) = 0;
  virtual CorrectionsReport report() = 0;
  // The caster's mountpoint without its password, for the log.
  virtual std::string shownSource() const = 0;
};

}  // namespace fixlog
