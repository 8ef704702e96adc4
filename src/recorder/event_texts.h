#pragma once

#include <string>

#include "config/device_settings.h"
#include "config/recorder_config.h"
#include "state/operation_error.h"
#include "state/recorder_state.h"

namespace fixlog {

// The event log's start details: the version, FIXLOG.DEV as read, and
// FIXLOG.CFG once it has been read.
std::string startDetails(const DeviceSettings& devices, const RecorderConfig& config,
                         bool configRead);

// One line saying what failed and why, as exactly as the program knows it:
// «COM1 is /dev/ttyUSB0: No such file or directory», «speed 14400 is not supported».
// The ports' devices name a port's path, the sentence read last a failure of its own.
std::string failureExplanation(const DeviceSettings& devices, const IntakeState& intake,
                               const OperationError& failure);

// The message the operator was shown, the failing operation and the explanation.
std::string failureDetails(const DeviceSettings& devices, const IntakeState& intake,
                           const OperationError& failure);

// Why FIXLOG.CFG could not be used, given the failure and the file's bytes
// (null when the file could not be read): «FIXLOG.CFG has 21 lines, 22 items are
// needed», «FIXLOG.CFG line 1 ends in LF only: lines must end in CR LF».
std::string badConfigReason(const OperationError& failure, const std::string* bytes);

}  // namespace fixlog
