#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "track.h"

namespace fixlog::sim {

// "$" + body + "*" + the XOR of the body's bytes in two upper-case hex digits.
std::string withChecksum(std::string_view body);

// ddmm.mmm / dddmm.mmm and the hemisphere letter, as a receiver writes them;
// `decimals` of minutes (3 by default; current receivers often send 4 or 5).
std::string latitudeField(double degrees, int decimals = 3);
std::string longitudeField(double degrees, int decimals = 3);

struct EpochOptions {
  std::string talker = "GP";
  bool gll = true;
  bool zda = true;
  bool satellitesInView = true;  // the GSV group of this epoch
  bool cold = false;             // no fix and no time yet: empty fields
  int minuteDecimals = 3;        // of the positions' minutes
  int fixQuality = 1;            // GGA's: 1 GPS, 2 DGPS, 4 RTK fixed, 5 RTK float ...
  bool gst = false;              // the GST error estimates, after GSA
};

// The sentences of one epoch in the order a receiver sends them:
// GGA, GLL, RMC, GSA, GST, GSV..., ZDA. A corrected fix (DGPS, RTK) carries
// the age of its corrections and the station; GST's errors follow the quality.
std::vector<std::string> epochSentences(const Fix& fix, const EpochOptions& options);

}  // namespace fixlog::sim
