#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// The whole program: the start phase, then the phase machine until it ends.
// Returns the exit status. An exception that is not the program's own ends
// the machine with the files closed and is passed on to the caller.
int runProgram(Recorder& recorder);
// The phase machine from a given phase on (tests start at recording set-up):
// each phase runs, and the phase table says where its outcome leads.
int runPhases(Recorder& recorder, ProgramPhase first);

// The phases and steps the machine is made of.
PhaseOutcome runStartPhase(Recorder& recorder);
void showStartBanner(Console& console);
void waitThreeSeconds(Clock& clock, TimeSource& time, Interrupts& interrupts);
PhaseOutcome terminateProgram(Recorder& recorder);

}  // namespace fixlog
