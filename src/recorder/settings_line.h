#pragma once

#include "config/recorder_config.h"
#include "console/console.h"

namespace fixlog {

// Row 16: the serial open text and 24 blanks, in foreground 11. Drawn by the
// status screen once the port is open, and again by ^X, whose closing notice
// it covers.
void showSerialSettings(Console& console, const RecorderConfig& config);

}  // namespace fixlog
