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

// A sampled GLL that goes into the data file.
void notePositionSampled(Recorder& recorder, std::string_view gllBody);
// The time sentence that completes the record (in its ZDA form).
void noteRecordTime(Recorder& recorder, std::string_view zdaBody);
// A record that ends without a time sentence takes its position's own time,
// on the date of the last time sentence.
void noteRecordTimeOfPosition(Recorder& recorder);
// After record completion: when it ended a line of the data file (the line
// count went past `linesBefore`), that line's row, with the tag written, in
// the same pass. Values of its own epoch sent after the time sentence (GST
// often is) rewrite it until the next epoch begins.
void finishQualityRow(Recorder& recorder, uint64_t linesBefore, const std::string& tag);

// A row's CSV text (header order, no line end) into `line`, with the GGA,
// GSA and GST of its epoch as they stand now. `line` is emptied first and
// keeps its capacity, so recomposing a row allocates nothing.
void composeQualityRow(std::string& line, const FixQualityState& quality,
                       const QualityRowSnapshot& row);

}  // namespace fixlog
