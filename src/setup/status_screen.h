#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Draws the fixed parts of the status screen and opens the serial channel on
// the way (a failed open leaves the settings line undrawn).
void drawStatusScreen(Recorder& recorder);
// Row 16: the serial open text and 24 blanks, in foreground 11.
void showSerialSettings(Recorder& recorder);

}  // namespace fixlog
