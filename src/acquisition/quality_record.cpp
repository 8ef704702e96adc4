#include "acquisition/quality_record.h"

#include <cstdio>
#include <string>

#include "acquisition/fix_quality.h"
#include "recorder/notice_line.h"
#include "recorder/quality_file.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

bool isQualitySentence(std::string_view line) {
  if (line.size() < 7 || line[0] != '$' || line[6] != ',') return false;
  const std::string_view kind = line.substr(3, 3);
  return kind == "GGA" || kind == "GSA" || kind == "GST";
}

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

void hearQualitySentence(Recorder& recorder, std::string_view line) {
  FixQualityState& quality = recorder.state.quality;
  trackQualitySentence(quality, line);
  const bool qualitySentence = isQualitySentence(line);
  if (quality.rowOpen) {
    if (quality.currentEpoch != quality.lastRow.position.epoch) {
      quality.rowOpen = false;
    } else if (qualitySentence) {
      composeQualityRow(quality.lastRowText, quality, quality.lastRow);
      recorder.dataFile.rewriteLastQualityRow(quality.lastRowText);
    }
  }
  if (!qualitySentence) return;
  int colour = kWhite;
  const std::string text = currentFixText(quality, colour);
  if (text.empty()) {
    clearNotice(recorder, Notice::currentFix);
  } else {
    raiseNotice(recorder, Notice::currentFix, text, {colour, kBlack});
  }
}

bool qualityGateActive(const DeviceSettings& devices) {
  return devices.minFix != FixLevel::any || devices.maxHdop > 0;
}

bool waitingForQuality(const FixQualityState& quality) {
  return quality.waiting;
}

bool admitPosition(Recorder& recorder, std::string_view gllBody) {
  if (!qualityGateActive(recorder.devices)) return true;
  FixQualityState& quality = recorder.state.quality;
  const GllValues gll = gllValues(gllBody);
  const std::string unmet =
      unmetGate(fixOfEpoch(quality, gll.epoch), recorder.devices.minFix, recorder.devices.maxHdop);
  const int64_t now = recorder.io.time.monotonicMicros();
  if (unmet.empty()) {
    if (quality.waiting) {
      quality.waiting = false;
      clearNotice(recorder, Notice::waitingForQuality);
      recorder.log.write("quality",
                         "fix good enough after " + secondsText(now - quality.waitingSinceMicros));
    }
    return true;
  }
  raiseNotice(recorder, Notice::waitingForQuality, unmet);
  if (!quality.waiting) {
    quality.waiting = true;
    quality.waitingSinceMicros = now;
    recorder.log.write("quality", unmet);
  }
  return false;
}

void notePositionSampled(Recorder& recorder, std::string_view gllBody) {
  FixQualityState& quality = recorder.state.quality;
  if (!recorder.dataFile.hasQualityFile()) return;
  quality.sampledPosition = gllValues(gllBody);
  quality.positionSampled = true;
  quality.sampledOnLine = quality.dataFileLines;
}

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

void noteRecordTimeOfPosition(Recorder& recorder) {
  FixQualityState& quality = recorder.state.quality;
  if (!quality.positionSampled) return;
  const UtcStamp stamp =
      fixStamp(quality.sampledPosition.time, {quality.lastDate, quality.lastTime});
  quality.recordDate = stamp.date;
  quality.recordTime = stamp.time;
}

void composeQualityRow(std::string& line, const FixQualityState& quality,
                       const QualityRowSnapshot& row) {
  const GllValues empty;
  const GllValues& gll = row.hasPosition ? row.position : empty;
  const EpochFix fix = fixOfEpoch(quality, gll.epoch);
  const GgaValues noGga;
  const GsaValues noGsa;
  const GstValues noGst;
  const GgaValues& gga = fix.gga ? *fix.gga : noGga;
  const GsaValues& gsa = fix.gsa ? *fix.gsa : noGsa;
  const GstValues& gst = fix.gst ? *fix.gst : noGst;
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

void finishQualityRow(Recorder& recorder, uint64_t linesBefore, const std::string& tag) {
  FixQualityState& quality = recorder.state.quality;
  if (quality.dataFileLines == linesBefore) return;
  if (quality.sampledOnLine != linesBefore) quality.positionSampled = false;
  if (recorder.dataFile.hasQualityFile()) {
    QualityRowSnapshot& row = quality.lastRow;
    row = {quality.dataFileLines,   quality.recordDate,      quality.recordTime, tag,
           quality.sampledPosition, quality.positionSampled, quality.averaged};
    composeQualityRow(quality.lastRowText, quality, row);
    recorder.dataFile.writeQualityRow(quality.lastRowText);
    // Without an epoch nothing more can join the row.
    quality.rowOpen = row.hasPosition && !row.position.epoch.empty();
  }
  quality.positionSampled = false;
  quality.averaged = {};
  quality.recordDate.clear();
  quality.recordTime.clear();
}

}  // namespace fixlog
