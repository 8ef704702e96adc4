#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Prepares one recording run for the acquisition loop. The first form asks
// the start-up questions and opens the first data file; the resumed form,
// after a rotation or a recovery, asks nothing and opens the next numbered one.
PhaseOutcome runRecordingSetup(Recorder& recorder);
PhaseOutcome runResumedSetup(Recorder& recorder);

void askStartUpQuestions(Recorder& recorder);
// The status screen of both forms, with the serial link opened (unless a
// rotation kept it open) between its fixed parts and its settings line: a
// connection that fails shows where it was going and leaves the line undrawn.
void showStatusScreen(Recorder& recorder);
void adjustSampleInterval(StartUpAnswers& answers, const RecorderConfig& config);

}  // namespace fixlog
