#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// The recorder's steady state: entry step, then passes until the loop is left
// for rotation (rotationDue), a ^X restart at the entry step (restart) or the
// terminate step (terminate); errors leave it by OperationError.
PhaseOutcome runAcquisition(Recorder& recorder);

// The step after every time record: time display, tag line, data file, tones.
void completeRecord(Recorder& recorder);

// At the program's end (Ctrl+Z, a stop signal, the end of keyboard input) a
// line with position groups and no line end yet is ended: with its last
// group's own time under STAMP = position when that GLL gave one, else with
// no time field. Its quality row goes with it. A failure to write is logged:
// the program is ending anyway.
void endOpenRecord(Recorder& recorder);

}  // namespace fixlog
