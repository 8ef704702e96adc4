#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// The recorder's steady state: entry step, then passes until the loop is left
// for rotation (rotationDue), a ^X restart at the entry step (restart) or the
// terminate step (terminate); errors leave it by OperationError.
PhaseOutcome runAcquisition(Recorder& recorder);

// The step after every time record: time display, tag line, data file, tones.
void completeRecord(Recorder& recorder);

}  // namespace fixlog
