#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "config/device_settings.h"
#include "config/preset_answers.h"

namespace fixlog {

// A FIXLOG.DEV line the program cannot use. what() names the file, the line
// and the fault, e.g. `FIXLOG.DEV line 3: unknown key "COM3"`.
class DeviceFileError : public std::runtime_error {
 public:
  DeviceFileError(int line, const std::string& problem);
  int line() const { return line_; }

 private:
  int line_;
};

// Reads the text of FIXLOG.DEV: `KEY = VALUE` lines; blank lines ignored, and a
// "#" at the start of a line or after a blank starts a comment to the line's end. Keys and the
// CLOCK, SOUND, TIME, POSITIONS and STAMP values are matched without regard to case; device paths
// are kept as written. Settings the file does not name keep their defaults.
DeviceSettings parseDeviceFile(std::string_view text);

}  // namespace fixlog
