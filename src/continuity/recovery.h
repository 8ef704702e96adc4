#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// The answer to every failure while recording: the notice, then either the
// next numbered data file (autoRecover "Y": done) or the terminate step.
PhaseOutcome recoverFromDeviceError(Recorder& recorder);

// Seconds to wait before a recovery that follows `earlier` recoveries with no
// record completed in between: 0 for the first, then 1, 2, 4 ... up to 30.
int recoveryDelaySeconds(int earlier);

}  // namespace fixlog
