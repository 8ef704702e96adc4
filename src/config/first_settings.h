#pragma once

#include <string>

namespace fixlog {

// The FIXLOG.CFG and FIXLOG.DEV that `fixlog --init` writes for a first
// receiver, commented for the person who edits them: COM1 at `device`, 4800
// bit/s, a new file every 30 minutes, recovery and tones on, Standard mode,
// local time `hourOffset` hours from UTC. samples/ holds the same two files
// for /dev/ttyUSB0 and -8.
std::string firstConfigText(const std::string& hourOffset);
std::string firstDeviceText(const std::string& device);

// The hour offset of a zone `offsetSeconds` east of UTC as item 21 writes it:
// "-8", "5.5", "5.75", "0".
std::string hourOffsetText(long offsetSeconds);

}  // namespace fixlog
