#pragma once

#include <string>

#include "recorder/recorder.h"

namespace fixlog {

// The answer to every failure while recording: the notice, then either the
// next numbered data file (autoRecover "Y": done) or the terminate step.
PhaseOutcome recoverFromDeviceError(Recorder& recorder);

// The reason for a device error in the operator's words, for row 17 under
// the fixed notice: "COM1 is /dev/ttyUSB0: no such device (unplugged?)",
// "permission denied: add the user to the dialout group", ...
std::string deviceErrorCause(const DeviceSettings& devices, const IntakeState& intake,
                             const OperationError& failure);

// A record has been completed: an outage, if one was going on, is over. The
// event log says `back` with the outage's length and row 17's cause goes.
void noteRecordingBack(Recorder& recorder);

// Seconds to wait before a recovery that follows `earlier` recoveries with no
// record completed in between: 0 for the first, then 1, 2, 4 ... up to 30.
int recoveryDelaySeconds(int earlier);

}  // namespace fixlog
