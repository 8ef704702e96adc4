#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixlog {

// What the receiver said about its fix, kept as the texts it sent so that no
// digit is lost. Every value carries its epoch: the serial number of the run
// of sentences since the receiver's time of day last changed (0: none), so a
// record takes only values of its own epoch, never those of an older epoch
// that had the same time label.

struct GgaValues {
  uint64_t serial = 0;
  std::string quality, satellites, hdop, altitude, geoidSeparation, correctionAge, station;
};

struct GsaValues {
  uint64_t serial = 0;
  std::string fixMode, pdop, hdop, vdop;
};

struct GstValues {
  uint64_t serial = 0;
  std::string sigmaLatitude, sigmaLongitude, sigmaAltitude;
};

struct GllValues {
  uint64_t serial = 0;
  // The time field as sent (hhmmss[.ss]; empty when it is no time): the
  // row's time keeps its digits.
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
  const Values* find(uint64_t serial) const {
    if (serial == 0) return nullptr;
    const std::size_t kept = count < kDepth ? count : kDepth;
    for (std::size_t i = 0; i < kept; ++i) {
      const Values& v = entries[(count - 1 - i) % kDepth];
      if (v.serial == serial) return &v;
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

// One position group's row: everything it shows, its epoch's GGA, GSA and
// GST as they stood when last heard (so it needs no history to be written).
struct QualityRowSnapshot {
  uint64_t line = 0;
  std::string date, time, tag;
  GllValues position;
  bool hasPosition = false;
  GgaValues gga;
  GsaValues gsa;
  GstValues gst;
  AveragedPoint averaged;
};

// A row and its CSV text (no line end), kept current as its epoch goes on.
struct QualityRow {
  QualityRowSnapshot values;
  std::string text;
};

// Written by the fix quality tracking (acquisition/fix_quality); the line
// counter also by the data file's opening (setup), which restarts it.
struct FixQualityState {
  EpochHistory<GgaValues> gga;
  EpochHistory<GsaValues> gsa;
  EpochHistory<GstValues> gst;
  // The time label of the epoch in progress and its serial: a timed sentence
  // whose time differs (compared at the coarser of the two precisions) starts
  // the next. GSA, which has no time, belongs to the epoch it comes in.
  std::string currentEpoch;
  uint64_t epochSerial = 0;
  // The rows of the position groups on the line in progress, in order. Also
  // written by DataFile (recorder), which writes them at the line's end, or
  // at the data file's close for a line that never ends, and empties them.
  std::vector<QualityRow> heldRows;
  // The time sentence of the record: its UTC date (YYYY-MM-DD) and time.
  std::string recordDate, recordTime;
  // The last time sentence that gave a date, for a position's own date.
  std::string lastDate, lastTime;
  // Lines the current data file has ended: the row's line number.
  uint64_t dataFileLines = 0;
  // The last row written may still take values of its epoch that come after
  // it (a GST after the time sentence): until the next epoch begins, each
  // quality sentence recomposes it and the quality file rewrites it in place.
  // Also set by DataFile when it writes the held rows.
  bool rowOpen = false;
  QualityRow lastRow;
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
