#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Closes the data file with three tones and continues in the next numbered one.
PhaseOutcome rotateDataFile(Recorder& recorder);

}  // namespace fixlog
