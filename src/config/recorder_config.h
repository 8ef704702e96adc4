#pragma once

#include <string>

namespace fixlog {

// FIXLOG.CFG as read at start; never changed afterwards.
struct RecorderConfig {
  std::string serialPort;
  std::string serialExtraOptions;
  float serialSpeed = 0;
  float intervalMode = 0;
  float rotationMinutes = 0;
  std::string autoRecover;
  std::string soundOn;
  std::string nmeaMode;
  std::string hourOffset;
  std::string serialOpenSpec;
  // Items 9 and 13 as written, for a message that quotes them.
  std::string speedText;
  std::string rotationText;

  // The text handed to the serial channel at every open.
  std::string serialOpenText() const { return serialOpenSpec + serialExtraOptions; }
};

}  // namespace fixlog
