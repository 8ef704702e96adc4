/*
 * Runs the recorder against scripted keys, a scripted receiver and a fake clock, then compares the
 * event log with the exact texts expected. Each test completes its script first, since the run
 * consumes it, and reads the log sink afterwards. runPhases enters at the recording set-up with
 * settings placed directly in the harness, so its log has no start event; runProgram begins
 * earlier, with FIXLOG.CFG and the start event. The sink's events() gives the texts alone, while
 * its lines keep the two times in front.
 */
#include <gtest/gtest.h>

#include "console/keys.h"
#include "control/program.h"
#include "recorder/event_texts.h"
#include "state/exit_status.h"
#include "state/version.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

using Events = std::vector<std::string>;

// Every line gets the ending, the last one included, so the number of strings is the number of
// lines in the file. Passing "\n" builds a file with the wrong line ends.
std::string crlf(std::initializer_list<std::string> lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A usable FIXLOG.CFG: 22 items, one to a line, in fixed order. From COM1 on, each value is
// followed by a line that labels it, so item 9 is the speed, 4800, and item 21 the hour offset,
// -8.
const std::initializer_list<std::string> kCfgLines = {
    "FIXLOG 3.5", "reserved", "",  "reserved", "COM1", "port",     "",  "options",
    "4800",       "speed",    "0", "mode",     "1",    "rotation", "Y", "recover",
    "N",          "sound",    "0", "nmea",     "-8",   "offset"};

TEST(EventLogOfARun, EveryEventOfARecordingInOrder) {
  RecorderHarness h;
  h.recorder.config.rotationMinutes = 1;  // entry at 10:00: the target is minute 1
  h.recorder.config.soundOn = "N";
  // One answer for each start-up question, in order: sampling frequency, file name, decimal
  // degrees, header.
  h.keys.type("1\rsurvey\rN\rHarbour\r");
  ScriptedChannel& rx = h.receiver;
  // The receiver sends UTC and the hour offset is -8, so 180010 sets the program clock to
  // 10:00:10.
  rx.lines({kPosition, kPosition, zdaAt("180010")});
  // A then() step runs during the recording, when the script reaches it, so the keys arrive at a
  // known place between sentences.
  rx.then([&] { h.keys.type("BU" + keys::single(keys::kEnter)); });
  rx.lines({kPosition, zdaAt("180020")});
  // Paused for five seconds.
  rx.then([&] {
    h.keys.press(keys::single(keys::kCtrlP));
    // The second Ctrl+P is due five seconds later on the fake clock and ends the pause that the
    // first one began.
    h.keys.pressAt(h.time, h.time.monotonicMicros() + 5'000'000, keys::single(keys::kCtrlP));
  });
  rx.lines({kPosition, zdaAt("180030")});
  rx.then([&] { h.keys.press(keys::single(keys::kCtrlX)); });
  // Ctrl+X restarts the recording loop, which takes one sentence on entry without recording it, so
  // a second position is needed for the record.
  rx.lines({kPosition, kPosition, zdaAt("180040")});
  // Unplugged and plugged in again.
  rx.fail(failure::kDeviceIoError, "read COM1", "the device hung up or was unplugged");
  rx.lines({kPosition, kPosition, zdaAt("180050"), kPosition, zdaAt("180110")});
  // The clock now shows minute 1: the next pass rotates.
  rx.lines({kPosition, kPosition});
  rx.then([&] { h.keys.press(keys::single(keys::kCtrlZ)); });
  // Ctrl+Z does not end the run before this time sentence is taken: the end event below carries
  // 10:01:20.
  rx.lines({zdaAt("180120"), kPosition});
  // The device-error event names this path in front of the scripted detail, which does not contain
  // it.
  h.recorder.devices.com1 = "/dev/ttyUSB0";

  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), 0);
  // The whole list is compared, so an extra, missing or misplaced event fails the test as well as
  // a changed text.
  EXPECT_EQ(h.logSink.events(),
            (Events{
                // The file is opened before the last question, the header.
                "file opened SURVEY.000",
                "answers sampling frequency 1 (sample interval 1), file SURVEY.000, decimal "
                "degrees N, header \"Harbour\"",
                // The receiver's first GLL and ZDA choose the sentences.
                "sentences position from GLL, time from ZDA",
                "tag \"BU\" in SURVEY.000",
                "pause",
                "resume",
                "ctrl-x COM1 closed and opened again",
                "device-error \"Device I/O error\" in read COM1: COM1 is /dev/ttyUSB0: the device "
                "hung up or was unplugged; next file SURVEY.001",
                "file opened SURVEY.001",
                // The fake time stands still: the outage took no time.
                "back recording again in SURVEY.001 after an outage of 0 s",
                "file opened SURVEY.002",
                // The next file is made before the rotation lets the last one go.
                "rotation SURVEY.001 closed, next SURVEY.002",
                // The first record after a rotation wrote no time field.
                "file the last line of SURVEY.002 ended without a time field",
                "end Ctrl+Z",
            }));
  // Each line: the machine's UTC time, then the program clock's.
  ASSERT_EQ(h.logSink.lines.size(), 14u);
  // The UTC time takes 24 characters and a space, so the program clock starts at column 25; its
  // eight characters and a space end at 34.
  EXPECT_EQ(h.logSink.lines[0].substr(0, 34), "1995-12-21T10:00:00.000Z 10:00:00 ");
  // The three keys of the tag are taken by one pass: it goes with the next record.
  EXPECT_EQ(h.logSink.lines[3].substr(25, 9), "10:00:20 ");
  EXPECT_EQ(h.logSink.lines.back().substr(25, 9), "10:01:20 ");
}

TEST(EventLogOfARun, StartWithTheSettingsInForceAndAnEndBySignal) {
  RecorderHarness h;
  h.files.setFile("FIXLOG.CFG", crlf(kCfgLines));
  h.recorder.devices.com1 = "/dev/ttyUSB0";
  // These settings must reappear in the start event, which lists the values in force; those not
  // set here, such as COM2 and STAMP, are expected there too.
  h.recorder.devices.time = TimeSentence::rmc;
  h.recorder.devices.positions = PositionSentences::all;
  h.recorder.devices.log = "survey.log";
  h.keys.type("1\rsurvey\rY\r\r");
  h.receiver.line(kPosition);  // then the receiver goes quiet and SIGTERM comes
  EXPECT_EQ(runProgram(h.recorder), 0);
  const Events events = h.logSink.events();
  // Stops the test here if events are missing, because front() and back() need a vector that is
  // not empty.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(),
            std::string("start FIXLOG ") + FIXLOG_VERSION +
                "; FIXLOG.DEV: COM1 = /dev/ttyUSB0, COM2 = /dev/ttyS1, CLOCK = "
                "program, SOUND = auto, POSITION = auto, TIME = RMC, POSITIONS = all, STAMP = "
                "position, LOG = "
                "survey.log, QUALITY = on, MINFIX = any, MAXHDOP = off, "
                "AVERAGE = off, CORRECTIONS = off; FIXLOG.CFG: port \"COM1\", "
                "options \"\", speed 4800, interval mode 0, rotation 1 min, recover \"Y\", sound "
                "\"N\", NMEA mode \"0\", hour offset \"-8\", open text \"COM1: 4800,N,8,1,ASC\"");
  EXPECT_EQ(events.back(), "end stop signal (SIGTERM or SIGHUP)");
  EXPECT_EQ(h.recorder.endExplanation, "");
}

TEST(EventLogOfARun, BadConfigurationSaysExactlyWhatIsWrong) {
  const struct {
    std::string cfg;
    const char* reason;
  } cases[] = {
      {crlf(kCfgLines, "\n"), "FIXLOG.CFG line 1 ends in LF only: lines must end in CR LF"},
      {crlf({"a",       "b",       "c",     "d",     "COM1", "port", "",
             "options", "4800",    "speed", "0",     "mode", "1",    "rotation",
             "Y",       "recover", "N",     "sound", "0",    "nmea", "-8"}),
       "FIXLOG.CFG has 21 lines, 22 items are needed"},
      {"", "FIXLOG.CFG has 0 lines, 22 items are needed"},
      {crlf({"a", "b", "c", "d", "COM1", "port", "", "options", "1e999", "speed"}),
       "FIXLOG.CFG item 9 \"1e999\" is beyond the number range"},
  };
  // Each case gets a fresh harness, so the two events counted below belong to that case alone.
  for (const auto& c : cases) {
    RecorderHarness h;
    h.files.setFile("FIXLOG.CFG", c.cfg);
    EXPECT_EQ(runProgram(h.recorder), exit_status::kBadSettings);
    EXPECT_EQ(h.recorder.endExplanation, c.reason);
    const Events events = h.logSink.events();
    // Only the start and the end are logged: the run stops before any file is opened or question
    // answered.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].starts_with(std::string("start FIXLOG ") + FIXLOG_VERSION + ";"));
    // "FIXLOG.CFG not usable" is 21 characters long; it stands where the start event would
    // otherwise list the configuration's values.
    EXPECT_EQ(events[0].substr(events[0].size() - 21), "FIXLOG.CFG not usable");
    EXPECT_EQ(events[1], std::string("end bad configuration: ") + c.reason);
  }
  // No FIXLOG.CFG is put in place here, which must be told apart from the empty file above with
  // its 0 lines.
  RecorderHarness missing;
  runProgram(missing.recorder);
  EXPECT_EQ(missing.recorder.endExplanation, "FIXLOG.CFG is not in the working directory");
}

TEST(EventLogOfARun, DeviceErrorWithoutRecoveryExplainsTheEndAndWaitsAreLogged) {
  RecorderHarness h;
  // With recovery off, a single failed open ends the program with the device error status instead
  // of leading to another attempt.
  h.recorder.config.autoRecover = "N";
  h.recorder.devices.com1 = "/dev/ttyUSB0";
  h.keys.type("1\rsurvey\rN\r\r");
  h.receiver.failOpens({failure::kDeviceUnavailable});
  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), exit_status::kDeviceError);
  // The scripted port gives no detail: the failing step is named instead.
  EXPECT_EQ(h.recorder.endExplanation, "Device unavailable");
  EXPECT_EQ(h.logSink.events().back(), "end device error, automatic recovery off");

  RecorderHarness w;
  w.keys.type("1\rsurvey\rN\r\r");
  // Two failed opens in a row, after which the third attempt succeeds. Only the second failure is
  // followed by a wait.
  w.receiver.fail(failure::kDeviceTimeout, "open COM1", "COM1 is /dev/ttyUSB0: No such device");
  w.receiver.fail(failure::kDeviceTimeout, "open COM1", "COM1 is /dev/ttyUSB0: No such device");
  runPhases(w.recorder, ProgramPhase::recordingSetup);
  const Events events = w.logSink.events();
  // The second attempt left no file, so the third takes its number again.
  const Events expected = {
      "file removed SURVEY.000: nothing was written to it",
      "device-error \"Device timeout\" in open COM1: COM1 is /dev/ttyUSB0: No such device; "
      "next file SURVEY.001",
      "file opened SURVEY.001",
      "file removed SURVEY.001: nothing was written to it",
      "device-error \"Device timeout\" in open COM1: COM1 is /dev/ttyUSB0: No such device; "
      "next file SURVEY.001 (the failed attempt left none)",
      "wait 1 s before the next attempt",
      "file opened SURVEY.001",
  };
  // Skips the first two events, the opening of SURVEY.000 and the answers, and takes the seven
  // that follow.
  EXPECT_EQ(Events(events.begin() + 2, events.begin() + 9), expected);
}

TEST(EventLogOfARun, ALogThatCannotBeWrittenNeverStopsRecording) {
  RecorderHarness h;
  h.logSink.failing = true;
  h.keys.type("1\rsurvey\rN\r\r");
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), 0);
  // The data file is complete although no event could be logged. The first time record writes no
  // time field, so both position groups share one line, ended by 184502 UTC as 104502 local time.
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104502\r\n");
  // The log keeps the reason for its failure, so the trouble can still be reported.
  EXPECT_EQ(h.recorder.log.trouble(), "No space left on device");
}

}  // namespace
}  // namespace fixlog
