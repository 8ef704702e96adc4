#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recorder/recorder.h"

namespace fixlog {

// The quality file's side of a record, and the gate and the averaging that
// decide which fixes a record takes. Fed by the loop at fixed points.

// Every line intake reads: GGA, GSA and GST are kept by epoch, and row 17's
// current fix line follows the newest epoch.
void hearQualitySentence(Recorder& recorder, std::string_view line);

// Whether MINFIX or MAXHDOP are set at all.
bool qualityGateActive(const DeviceSettings& devices);
// While records wait for a good enough fix, time sentences are not sampled.
bool waitingForQuality(const FixQualityState& quality);
// The gate for a sampled GLL: true when its epoch's fix meets MINFIX and
// MAXHDOP (always, without them). A refusal raises the waiting notice and
// starts a wait in the event log; the next pass's fix that meets it ends the
// wait and logs its length.
bool admitPosition(Recorder& recorder, std::string_view gllBody);

// A sampled GLL that goes into the data file: its group's row, with its own
// UTC time and the values of its epoch, held for its line's end (DataFile
// writes it then, or at the close for a line that never ends).
void notePositionSampled(DataFile& dataFile, FixQualityState& quality, std::string_view gllBody);
// The time sentence that completes the record (in its ZDA form).
void noteRecordTime(const DataFile& dataFile, FixQualityState& quality, std::string_view zdaBody);
// Just before a record's line end: the line's last group's row takes the tag
// and the average (and the record's time when its GLL had none); groups
// sampled before the receiver's first date take the record's. A line of a
// time alone gets a row of its own.
void prepareRecordRows(const DataFile& dataFile, FixQualityState& quality, const std::string& tag);
// After it: the record's time and average are done with.
void finishRecordRows(FixQualityState& quality);

// A row's CSV text (header order, no line end) into `line`. `line` is
// emptied first and keeps its capacity, so recomposing a row allocates nothing.
void composeQualityRow(std::string& line, const QualityRowSnapshot& row);

}  // namespace fixlog
