#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixlog {

// What the receiver said about its fix, kept as the texts it sent so that no
// digit is lost. Every value carries the epoch (the UTC time of day it belongs
// to, normalised by epochKey) so a record takes only values of its own epoch.

struct GgaValues {
  std::string epoch;
  std::string quality, satellites, hdop, altitude, geoidSeparation, correctionAge, station;
};

struct GsaValues {
  std::string epoch;
  std::string fixMode, pdop, hdop, vdop;
};

struct GstValues {
  std::string epoch;
  std::string sigmaLatitude, sigmaLongitude, sigmaAltitude;
};

struct GllValues {
  std::string epoch;
  // The time field as sent (hhmmss[.ss]): the row's time keeps its digits.
  std::string time;
  std::string status, mode;
  // Decimal degrees, signed, exact to every digit received ("" when none).
  std::string latitude, longitude;
};

// The last few values of one sentence kind, newest last: enough to reach back
// over the rest of an epoch's burst, whatever order the receiver sends it in.
template <typename Values>
struct EpochHistory {
  static constexpr std::size_t kDepth = 8;
  std::array<Values, kDepth> entries{};
  std::size_t count = 0;  // how many have been stored, ever

  void add(Values values) { entries[count++ % kDepth] = std::move(values); }
  // The newest value of the epoch, or null.
  const Values* find(const std::string& epoch) const {
    if (epoch.empty()) return nullptr;
    const std::size_t kept = count < kDepth ? count : kDepth;
    for (std::size_t i = 0; i < kept; ++i) {
      const Values& v = entries[(count - 1 - i) % kDepth];
      if (v.epoch == epoch) return &v;
    }
    return nullptr;
  }
  const Values* newest() const { return count ? &entries[(count - 1) % kDepth] : nullptr; }
};

// Sampled-record and averaging state the quality file's row needs.
struct AveragedPoint {
  std::size_t count = 0;
  std::string latitude, longitude;  // the mean, every digit
  double sdNorthMetres = 0, sdEastMetres = 0;
};

// A record line's row as of its record's completion: what the row shows
// apart from the epoch's GGA, GSA and GST, which may still arrive.
struct QualityRowSnapshot {
  uint64_t line = 0;
  std::string date, time, tag;
  GllValues position;
  bool hasPosition = false;
  AveragedPoint averaged;
};

// Written by the fix quality tracking (acquisition/fix_quality); the line
// counter also by the data file's opening (setup), which restarts it.
struct FixQualityState {
  EpochHistory<GgaValues> gga;
  EpochHistory<GsaValues> gsa;
  EpochHistory<GstValues> gst;
  // The epoch of the last sentence that carried a time: GSA has none of its own.
  std::string currentEpoch;
  // The position sampled for the line in progress.
  GllValues sampledPosition;
  bool positionSampled = false;
  // The data file's line count when it was sampled: a line that ended since
  // (a pause's line end) took it, and a later record line has none.
  uint64_t sampledOnLine = 0;
  // The time sentence of the record: its UTC date (YYYY-MM-DD) and time.
  std::string recordDate, recordTime;
  // The last time sentence that gave a date, for a position's own date.
  std::string lastDate, lastTime;
  // Lines the current data file has ended: the row's line number.
  uint64_t dataFileLines = 0;
  // The last row written may still take values of its epoch that come after
  // it (a GST after the time sentence): until the next epoch begins, each
  // quality sentence recomposes it and the quality file rewrites it in place.
  bool rowOpen = false;
  QualityRowSnapshot lastRow;
  std::string lastRowText;
  // The quality gate: since when records wait for a good enough fix (0: not waiting).
  bool waiting = false;
  int64_t waitingSinceMicros = 0;
  // The averaged tagged point in progress: the fixes' exact positions so far.
  bool averaging = false;
  std::vector<std::string> averagedLatitudes, averagedLongitudes;
  // The finished mean, for the row of its record line (count 0: none).
  AveragedPoint averaged;
};

}  // namespace fixlog
