#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/device_settings.h"
#include "state/fix_quality_state.h"

namespace fixlog {

// A UTC time field (hhmmss[.ss]) as the key of its epoch: trailing zeros of
// the fraction dropped, so 123519.00 and 123519 are one epoch. Empty when the
// field is no time.
std::string epochKey(std::string_view timeField);
// Whether two time fields name one instant to the coarser of their
// precisions: 123519.303 and 123519.30 do, 123519.30 and 123519.31 do not,
// 123519 and 123519.5 do. False when either is no time.
bool sameEpoch(std::string_view a, std::string_view b);
// The serial of the epoch a time field names: the one in progress when it
// names that one, else 0 (no values to take).
uint64_t serialOf(const FixQualityState& quality, std::string_view timeField);

// A coordinate field (ddmm.mmmm or dddmm.mmmm) and its hemisphere letter as
// signed decimal degrees, computed exactly from the digits: four decimals
// more than the minutes had (at least nine), the last rounded half up.
// Empty for a field that is not a coordinate.
std::string exactDegrees(std::string_view field, std::string_view hemisphere);

// Hears every normalised line ("$GP..." talker rewritten) and keeps what the
// GGA, GSA and GST sentences say, by epoch; any of them, a GLL, RMC, GNS or
// ZDA whose time differs from the epoch in progress starts the next.
void trackQualitySentence(FixQualityState& quality, std::string_view line);

// A GLL body's time, status, mode and exact position (serial 0: the caller
// gives it its epoch).
GllValues gllValues(std::string_view body);

// The UTC date (YYYY-MM-DD, empty when not sent) and time (hh:mm:ss[.ss]) of
// a ZDA body.
struct UtcStamp {
  std::string date, time;
};
UtcStamp zdaStamp(std::string_view zdaBody);
// A position's own UTC date and time: its time field (hhmmss[.ss]) as
// hh:mm:ss[.ss], every digit kept,
// on the date of the last time sentence (`known`), a day on or back when the
// two times of day lie more than twelve hours apart (midnight between them).
// Empty fields where the epoch or the date is not known.
UtcStamp fixStamp(const std::string& timeField, const UtcStamp& known);

// The GGA fix quality as a level the gate compares; nullopt when not sent.
std::optional<FixLevel> levelOfQuality(std::string_view ggaQuality);

// The values a record of this epoch shows: the GGA, GSA and GST of the same epoch.
struct EpochFix {
  const GgaValues* gga = nullptr;
  const GsaValues* gsa = nullptr;
  const GstValues* gst = nullptr;
};
EpochFix fixOfEpoch(const FixQualityState& quality, uint64_t serial);
// HDOP from GSA, else from GGA; empty when neither sent it.
std::string hdopOf(const EpochFix& fix);

// The gate of MINFIX and MAXHDOP; an empty text when the fix meets it, else
// what it waits for: "Waiting for RTK fixed (now float, HDOP 1.2)".
std::string unmetGate(const EpochFix& fix, FixLevel minFix, double maxHdop);

// Row 17's line for the newest epoch: "RTK fixed  14 sats  HDOP 0.7  ±0.012 m",
// empty when the receiver sends no GGA. `colour` is set by the fix quality.
std::string currentFixText(const FixQualityState& quality, int& colour);

}  // namespace fixlog
