/*
 * Checks two answers of the recovery code without any waiting: how long the back-off lasts and
 * which words explain a failure. The first needs only a count; the second runs a table of failures
 * against a harness with one port on a device path and the other on a network address.
 */
#include "continuity/recovery.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(RecoveryDelay, DoublesUpToThirtySeconds) {
  EXPECT_EQ(recoveryDelaySeconds(0), 0);
  EXPECT_EQ(recoveryDelaySeconds(1), 1);
  EXPECT_EQ(recoveryDelaySeconds(2), 2);
  EXPECT_EQ(recoveryDelaySeconds(5), 16);
  // Doubling would give 1 << 5 = 32 here, so this is the first count the 30 s cap cuts.
  EXPECT_EQ(recoveryDelaySeconds(6), 30);
  // The shift stops at 5 however large the count, so a long outage cannot shift past the width of
  // an int.
  EXPECT_EQ(recoveryDelaySeconds(100), 30);
}

TEST(DeviceErrorCause, SaysWhyInTheOperatorsWords) {
  RecorderHarness h;
  h.recorder.devices.com1 = "/dev/ttyUSB0";
  h.recorder.devices.com2 = "tcp://10.0.0.5:10110";
  const struct {
    // Message, operation and detail, in that order; the operation's prefix separates port from
    // data file failures, so "Permission denied" has two expected texts.
    OperationError failure;
    const char* cause;
  } cases[] = {
      {{"Device unavailable", "open COM1", "COM1 is /dev/ttyUSB0: No such file or directory"},
       "COM1 is /dev/ttyUSB0: no such device (unplugged?)"},
      {{"Permission denied", "open COM1", "COM1 is /dev/ttyUSB0: Permission denied"},
       "permission denied: add the user to the dialout group"},
      {{"File already open", "open COM1", "COM1 is /dev/ttyUSB0: Device or resource busy"},
       "in use by another program"},
      {{"Device unavailable", "open COM2", "tcp://10.0.0.5:10110: connection refused"},
       "tcp://10.0.0.5:10110: connection refused"},
      {{"Permission denied", "create SURVEY.001", "SURVEY.001: Permission denied"},
       "cannot write in this directory"},
      {{"Disk full", "write SURVEY.001", "SURVEY.001: File too large"}, "the disk is full"},
      {{"Device I/O error", "read COM1", "the device hung up or was unplugged"},
       "COM1 is /dev/ttyUSB0: the device hung up or was unplugged"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deviceErrorCause(h.recorder.devices, h.recorder.state.intake, c.failure), c.cause)
        << c.failure.detail();
  }
}

}  // namespace
}  // namespace fixlog
