/*
 * Checks the wording of the failure explanation and of the start line. The explanations are
 * compared whole, one case for each source the text can come from; the start lines are searched
 * for fragments, so other settings can change without breaking them.
 */
#include "recorder/event_texts.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(EventTexts, ExplanationsNameTheDeviceAndTheSentence) {
  RecorderHarness h;
  h.recorder.devices.com2 = "/dev/ttyACM0";
  // The operation names COM2, so the path set above is put before the detail.
  EXPECT_EQ(failureExplanation(h.recorder.devices, h.recorder.state.intake,
                               OperationError("Device I/O error", "read COM2",
                                              "the device hung up or was unplugged")),
            "COM2 is /dev/ttyACM0: the device hung up or was unplugged");
  // The operation "open" names no port, so the detail is returned without a prefix.
  EXPECT_EQ(
      failureExplanation(h.recorder.devices, h.recorder.state.intake,
                         OperationError("Bad file name", "open", "speed 14400 is not supported")),
      "speed 14400 is not supported");
  // With an empty detail the operation leads and the message follows.
  EXPECT_EQ(failureExplanation(h.recorder.devices, h.recorder.state.intake,
                               OperationError("Disk full", "write SURVEY.000", "")),
            "write SURVEY.000: Disk full");
  // The identifier carries its own comma, so joining it to five more gives the six commas expected
  // below.
  h.recorder.state.intake.lastSentenceId = "$GPZDA,";
  h.recorder.state.intake.sentenceBody = ",,,,,";
  EXPECT_EQ(failureExplanation(h.recorder.devices, h.recorder.state.intake,
                               OperationError("Illegal function call")),
            "Illegal function call after the sentence \"$GPZDA,,,,,,\"");
}

// The start line names the answers given beforehand (FILE's empty answer as
// auto) and none of those left to be asked.
TEST(EventTexts, StartLineNamesTheAnswersGiven) {
  DeviceSettings devices;
  const std::string none = startDetails(devices, {}, false);
  EXPECT_EQ(none.find("INTERVAL"), std::string::npos) << none;
  // The header answer is typed with its own quotes, and the text adds another pair, hence the
  // doubled quotes expected below. The nullopt is a question still to be asked.
  devices.answers = {"5", "", std::nullopt, "\"Pier 4, day 2\""};
  const std::string given = startDetails(devices, {}, false);
  EXPECT_NE(given.find("CORRECTIONS = off, INTERVAL = \"5\", FILE = auto, HEADER = "
                       "\"\"Pier 4, day 2\"\""),
            std::string::npos)
      << given;
  EXPECT_EQ(given.find("DECIMAL"), std::string::npos) << given;
}

TEST(EventTexts, TheStartLineNamesChronysSocketAndTheCasterWithoutItsPassword) {
  DeviceSettings devices;
  devices.clock = ClockMode::chrony;
  devices.chronySocket = "/run/chrony.fixlog.sock";
  devices.corrections = NtripMount{"alice", "topsecret", "caster.net", 2101, "VRS3"};
  const std::string details = startDetails(devices, RecorderConfig{}, false);
  EXPECT_NE(details.find(", CLOCK = chrony:/run/chrony.fixlog.sock, "), std::string::npos);
  EXPECT_NE(details.find(", CORRECTIONS = ntrip://alice@caster.net:2101/VRS3"), std::string::npos)
      << details;
  // The user name may show, the password must not appear anywhere in the line.
  EXPECT_EQ(details.find("topsecret"), std::string::npos);
}

}  // namespace
}  // namespace fixlog
