/*
 * Follows GGA, GSA and GST by epoch, refuses positions whose fix is below the set limits, and
 * builds the CSV rows that go beside the data file. A sampled position becomes a held row tied to
 * its epoch by a serial, and sentences of that epoch heard later refill it. A record's end runs in
 * order: noteRecordTime stores the time, prepareRecordRows completes the held rows,
 * finishRecordRows clears what belonged to that record. The functions share
 * recorder.state.quality, and a row's text is composed again whenever its values change.
 */
#include "acquisition/quality_record.h"

#include <cstdio>
#include <string>

#include "acquisition/fix_quality.h"
#include "recorder/notice_line.h"
#include "recorder/quality_file.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

// The two talker letters are not looked at, so $GPGGA, and $GNGGA, both count. The size test comes
// first because it makes reading index 6 valid.
bool isQualitySentence(std::string_view line) {
  if (line.size() < 7 || line[0] != '$' || line[6] != ',') return false;
  const std::string_view kind = line.substr(3, 3);
  return kind == "GGA" || kind == "GSA" || kind == "GST";
}

// Rounds to the nearest tenth by adding half of one before dividing: 1,260,000 becomes 1,310,000,
// then 13 tenths, "1.3 s". Expects a length that is not negative, since the remainder would carry
// a sign of its own.
std::string secondsText(int64_t micros) {
  const int64_t tenths = (micros + 50'000) / 100'000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// Metres to a tenth of a millimetre.
std::string metresText(double metres) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", metres);
  return buffer;
}

}  // namespace

namespace {

// A row's fields of its epoch, as the epoch now stands.
void refreshEpochValues(QualityRowSnapshot& row, const FixQualityState& quality) {
  // A sentence the epoch has not sent comes back null, and the row then keeps the values it has.
  // The row's position.serial must be set before this call.
  const EpochFix fix = fixOfEpoch(quality, row.position.serial);
  if (fix.gga) row.gga = *fix.gga;
  if (fix.gsa) row.gsa = *fix.gsa;
  if (fix.gst) row.gst = *fix.gst;
}

}  // namespace

// Runs for lines of every type, because the epoch may have moved on and that ends the last written
// row's chance of a rewrite. The tracking comes first: the comparisons below need the epoch's
// serial as it stands after this line.
void hearQualitySentence(Recorder& recorder, std::string_view line) {
  FixQualityState& quality = recorder.state.quality;
  trackQualitySentence(quality, line);
  const bool qualitySentence = isQualitySentence(line);
  if (quality.rowOpen && quality.lastRow.values.position.serial != quality.epochSerial) {
    quality.rowOpen = false;
    recorder.dataFile.closeFinishedQualityFile();
  }
  if (qualitySentence) {
    // The rows of this epoch take what it has said now: those still held for
    // their line's end, and the last one written, which is rewritten.
    for (QualityRow& held : quality.heldRows) {
      // Rows of earlier epochs stay as they were; a new epoch's values would describe another fix.
      if (held.values.position.serial != quality.epochSerial) continue;
      refreshEpochValues(held.values, quality);
      composeQualityRow(held.text, held.values);
    }
    // A row still open here belongs to the current epoch, as the check above has closed one of any
    // other.
    if (quality.rowOpen) {
      refreshEpochValues(quality.lastRow.values, quality);
      composeQualityRow(quality.lastRow.text, quality.lastRow.values);
      recorder.dataFile.rewriteLastQualityRow(quality.lastRow.text);
    }
  }
  // Other lines leave the current fix notice as it is.
  if (!qualitySentence) return;
  int colour = kWhite;
  const std::string text = currentFixText(quality, colour);
  if (text.empty()) {
    recorder.noticeLine.clear(Notice::currentFix);
  } else {
    recorder.noticeLine.raise(Notice::currentFix, text, {colour, kBlack});
  }
}

// A maxHdop of 0 or less means no limit, so it does not switch the gate on by itself.
bool qualityGateActive(const DeviceSettings& devices) {
  return devices.minFix != FixLevel::any || devices.maxHdop > 0;
}

bool waitingForQuality(const FixQualityState& quality) {
  return quality.waiting;
}

// The epoch is found by the GLL's own time, so the position is judged by the quality of its own
// fix. unmetGate's text is both the verdict and the message: empty admits the position, anything
// else is the reason shown and logged.
bool admitPosition(Recorder& recorder, std::string_view gllBody) {
  if (!qualityGateActive(recorder.devices)) return true;
  FixQualityState& quality = recorder.state.quality;
  const GllValues gll = gllValues(gllBody);
  const std::string unmet = unmetGate(fixOfEpoch(quality, serialOf(quality, gll.time)),
                                      recorder.devices.minFix, recorder.devices.maxHdop);
  // Monotonic time, so setting the system clock during a wait does not change the length logged.
  const int64_t now = recorder.io.time.monotonicMicros();
  if (unmet.empty()) {
    if (quality.waiting) {
      quality.waiting = false;
      recorder.noticeLine.clear(Notice::waitingForQuality);
      recorder.log.write("quality",
                         "fix good enough after " + secondsText(now - quality.waitingSinceMicros));
    }
    return true;
  }
  // Raised at each refusal, so the notice shows the latest reason; the log takes only the refusal
  // that starts the wait, and the start time is kept from then.
  recorder.noticeLine.raise(Notice::waitingForQuality, unmet);
  if (!quality.waiting) {
    quality.waiting = true;
    quality.waitingSinceMicros = now;
    recorder.log.write("quality", unmet);
  }
  return false;
}

void notePositionSampled(Recorder& recorder, std::string_view gllBody) {
  if (!recorder.dataFile.hasQualityFile()) return;
  FixQualityState& quality = recorder.state.quality;
  // An earlier group of this line has had its epoch: its row goes now, so a
  // line that never ends (a receiver without time sentences) holds one row
  // at most. Only the last group's row waits, for its tag and average.
  if (!quality.heldRows.empty()) {
    for (QualityRow& held : quality.heldRows) {
      // A row sampled before a date was known has its time but no date; the last date heard since
      // may supply it. The text was composed at sampling, so it is composed again.
      if (held.values.date.empty() && !held.values.time.empty()) {
        held.values.date =
            fixStamp(held.values.position.time, {quality.lastDate, quality.lastTime}).date;
        composeQualityRow(held.text, held.values);
      }
    }
    recorder.dataFile.writeHeldQualityRows();
  }
  QualityRow held;
  // An alias into `held`, filled before `held` is moved into the list at the end and not to be
  // used after that.
  QualityRowSnapshot& row = held.values;
  // The group goes on the line in progress, which is numbered when it ends.
  row.line = quality.dataFileLines + 1;
  row.position = gllValues(gllBody);
  // Set after the assignment above, which replaces the whole position, and before
  // refreshEpochValues, which finds the epoch by this serial.
  row.position.serial = serialOf(quality, row.position.time);
  row.hasPosition = true;
  const UtcStamp stamp = fixStamp(row.position.time, {quality.lastDate, quality.lastTime});
  row.date = stamp.date;
  row.time = stamp.time;
  refreshEpochValues(row, quality);
  composeQualityRow(held.text, row);
  quality.heldRows.push_back(std::move(held));
}

// The record's date and time are replaced even by empty ones, but the last known pair changes only
// when a date came. A time without a date, "184503.00,,,,,", therefore leaves the reference that
// later positions are dated from.
void noteRecordTime(Recorder& recorder, std::string_view zdaBody) {
  if (!recorder.dataFile.hasQualityFile()) return;
  const UtcStamp stamp = zdaStamp(zdaBody);
  FixQualityState& quality = recorder.state.quality;
  quality.recordDate = stamp.date;
  quality.recordTime = stamp.time;
  if (!stamp.date.empty()) {
    quality.lastDate = stamp.date;
    quality.lastTime = stamp.time;
  }
}

// Must run after noteRecordTime and before finishRecordRows, which clears the record's time and
// the average used here.
void prepareRecordRows(Recorder& recorder, const std::string& tag) {
  if (!recorder.dataFile.hasQualityFile()) return;
  FixQualityState& quality = recorder.state.quality;
  const UtcStamp record{quality.recordDate, quality.recordTime};
  if (quality.heldRows.empty()) {
    // A line of a time alone: its row has the time and the tag.
    QualityRow held;
    held.values.line = quality.dataFileLines + 1;
    held.values.date = record.date;
    held.values.time = record.time;
    quality.heldRows.push_back(std::move(held));
  }
  for (QualityRow& held : quality.heldRows) {
    QualityRowSnapshot& row = held.values;
    // Groups sampled before the receiver's first date take the record's.
    if (row.date.empty() && !row.time.empty()) {
      row.date =
          fixStamp(row.position.time,
                   record.date.empty() ? UtcStamp{quality.lastDate, quality.lastTime} : record)
              .date;
    }
  }
  // There is at least one row by now, as the branch above adds one to an empty list.
  QualityRowSnapshot& last = quality.heldRows.back().values;
  // A position without a time of its own (a four-field GLL) takes the record's.
  if (last.time.empty()) {
    last.date = record.date;
    last.time = record.time;
  }
  last.tag = tag;
  // Without an average the row keeps a count of 0, and composeQualityRow then writes the
  // position's own coordinates.
  if (quality.averaged.count > 0) last.averaged = quality.averaged;
  // Every row is composed again, as dates, tag and average may have changed since its text was
  // made.
  for (QualityRow& held : quality.heldRows) composeQualityRow(held.text, held.values);
}

// Writes the line number and 23 fields in a fixed order. An unknown value still gets its comma, so
// the columns stay aligned with the header.
void composeQualityRow(std::string& line, const QualityRowSnapshot& row) {
  const GllValues& gll = row.position;
  const GgaValues& gga = row.gga;
  const GsaValues& gsa = row.gsa;
  const GstValues& gst = row.gst;
  // A serial of 0 marks a sentence the row never received; it is passed as null so that hdopOf
  // does not take its blank fields for values.
  const EpochFix fix{gga.serial ? &gga : nullptr, gsa.serial ? &gsa : nullptr,
                     gst.serial ? &gst : nullptr};
  const AveragedPoint& mean = row.averaged;
  const bool averaged = mean.count > 0;
  line.clear();
  line += std::to_string(row.line);
  const auto field = [&line](std::string_view text) {
    line += ',';
    text::appendCsvField(line, text);
  };
  field(row.date);
  field(row.time);
  // An average replaces only the coordinates; status, mode, altitude and the rest still come from
  // the row's own epoch.
  field(averaged ? mean.latitude : gll.latitude);
  field(averaged ? mean.longitude : gll.longitude);
  field(gga.quality);
  field(gll.status);
  field(gll.mode);
  field(gsa.fixMode);
  field(gga.satellites);
  field(hdopOf(fix));
  field(gsa.pdop);
  field(gsa.vdop);
  field(gga.altitude);
  field(gga.geoidSeparation);
  field(gga.correctionAge);
  field(gga.station);
  field(gst.sigmaLatitude);
  field(gst.sigmaLongitude);
  field(gst.sigmaAltitude);
  field(row.tag);
  field(averaged ? std::to_string(mean.count) : "");
  field(averaged ? metresText(mean.sdNorthMetres) : "");
  field(averaged ? metresText(mean.sdEastMetres) : "");
}

// The next record must not inherit this one's time or average. lastDate and lastTime stay, because
// later positions are still dated from them.
void finishRecordRows(Recorder& recorder) {
  FixQualityState& quality = recorder.state.quality;
  quality.averaged = {};
  quality.recordDate.clear();
  quality.recordTime.clear();
}

}  // namespace fixlog
