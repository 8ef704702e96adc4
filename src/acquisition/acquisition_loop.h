#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// The recorder's steady state: entry step, then passes until the loop is left
// for rotation or the terminate step (errors leave it by OperationError).
// A ^X restart goes back to the entry step inside this loop, so the stack never
// grows. Returns the next phase.
ProgramPhase runAcquisition(Recorder& recorder);

// The step after every time record: time display, tag line, data file, tones.
void completeRecord(Recorder& recorder);

}  // namespace fixlog
