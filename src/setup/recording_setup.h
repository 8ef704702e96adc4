#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Prepares one recording run and hands over to the acquisition loop: the
// first form asks the start-up questions, the resumed form opens the next
// numbered file. Returns the acquisition phase.
ProgramPhase runRecordingSetup(Recorder& recorder);

void askStartUpQuestions(Recorder& recorder);
void adjustSampleInterval(RecorderState& state, const RecorderConfig& config);

}  // namespace fixlog
