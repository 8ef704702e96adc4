#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Prepares one recording run for the acquisition loop. The first form asks
// the start-up questions and opens the first data file; the resumed form,
// after a rotation or a recovery, asks nothing and opens the next numbered one.
PhaseOutcome runRecordingSetup(Recorder& recorder);
PhaseOutcome runResumedSetup(Recorder& recorder);

void askStartUpQuestions(Recorder& recorder);
void adjustSampleInterval(StartUpAnswers& answers, const RecorderConfig& config);

}  // namespace fixlog
