#include <gtest/gtest.h>

#include <algorithm>

#include "console/keys.h"
#include "continuity/recovery.h"
#include "control/program.h"
#include "recorder/notice_line.h"
#include "state/exit_status.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

class RecoveryTest : public ::testing::Test {
 protected:
  RecoveryTest() { h.keys.type("1\rsurvey\rN\r\r"); }
  int run() { return runPhases(h.recorder, ProgramPhase::recordingSetup); }
  RecorderHarness h;
};

TEST_F(RecoveryTest, ErrorWhileRecordingContinuesInTheNextFileWithAWarning) {
  h.serial.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502"), kPosition});
  h.serial.fail(failure::kDeviceIoError);
  h.serial.lines({kPosition, kPosition, zdaAt("184503"), kPosition, zdaAt("184504")});
  EXPECT_EQ(run(), 0);
  // The half-written line stays at the end of the old file.
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104502\r\n" + kGroup);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 1);
  EXPECT_TRUE(h.recorder.state.continuity.dataErrorSeen);
  EXPECT_EQ(h.row(2), "Enter file to store data: SURVEY.001");
  EXPECT_EQ(h.row(16).substr(39), " *** Warning: Data Error ***");
  // The redrawn screen covers the recovery line and the file number.
  EXPECT_EQ(h.row(16).substr(0, 20), "COM1: 4800,N,8,1,ASC");
  EXPECT_EQ(h.row(15).substr(39, 3), std::string(3, '\xcd'));
  EXPECT_EQ(h.row(23).substr(0, 43), "FIXLOG.EXE      Version 3.5       Tidewrack");
}

TEST_F(RecoveryTest, RepeatedRecoveryShowsTheFileNumberAndWhenItTriesAgain) {
  h.serial.fail(failure::kDeviceTimeout);
  h.serial.fail(failure::kDeviceTimeout);
  bool looked = false;
  h.time.setSleepHook([&](int64_t) {
    if (looked) return;
    looked = true;
    // The second recovery in a row waits before its attempt; its lines show meanwhile.
    EXPECT_EQ(h.row(15).substr(39, 3), " 2 ");
    EXPECT_EQ(h.cell(15, 41).foreground, 30);
    EXPECT_EQ(h.cell(15, 41).background, 1);
    EXPECT_EQ(h.linkRow(), " Attempting data recovery in 1 s...");
  });
  run();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(h.files.exists("SURVEY.002"));
}

// A close that fails leaves the port released: recovery runs once for it and
// recording goes on in the next file, instead of the same close failing for
// ever and using up a file number each time.
TEST_F(RecoveryTest, AFailingCloseIsRecoveredOnceAndRecordingGoesOn) {
  h.serial.lines({kPosition, zdaAt("184501")});
  h.serial.fail(failure::kDeviceIoError);
  h.serial.failCloses(3, failure::kDeviceTimeout);
  h.serial.lines({kPosition, kPosition, zdaAt("184503"), kPosition, zdaAt("184504")});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.files.contents("SURVEY.002"), kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_FALSE(h.files.exists("SURVEY.003"));
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 2);
}

TEST_F(RecoveryTest, WithoutAutoRecoverTheNoticeStaysAndTheProgramEnds) {
  for (const char* value : {"N", "y", "Yes", ""}) {
    RecorderHarness r;
    r.recorder.config.autoRecover = value;
    r.keys.type("1\rsurvey\rN\r\r");
    r.serial.fail(failure::kDeviceIoError);
    EXPECT_EQ(runPhases(r.recorder, ProgramPhase::recordingSetup), exit_status::kDeviceError);
    EXPECT_EQ(r.linkRow(), "A device timeout or similar error has occurred.") << value;
    EXPECT_EQ(r.row(23), "") << value;  // the 47 blanks cover the header line
    EXPECT_EQ(r.console.screen().row(), 23);
    EXPECT_FALSE(r.files.exists("SURVEY.001"));
    EXPECT_FALSE(r.serial.isOpen());
  }
}

TEST_F(RecoveryTest, RecurringFaultWaitsLongerEachTimeWithTheKeyboardLive) {
  // The port never opens: each attempt fails at once.
  h.serial.failOpens({failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                      failure::kDeviceUnavailable, failure::kDeviceUnavailable});
  std::vector<int64_t> attempts;
  int opensSeen = 0;
  h.time.setSleepHook([&](int64_t slept) {
    if (static_cast<int>(h.serial.opens.size()) != opensSeen) {
      opensSeen = static_cast<int>(h.serial.opens.size());
      attempts.push_back(h.time.monotonicMicros() - slept);  // when the wait began
    }
    if (opensSeen == 4) h.keys.press(keys::single(keys::kCtrlZ));
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 4);
  // Each failed attempt's file, never written, is gone: the outage leaves
  // no empty files, and the numbers it used are skipped.
  std::vector<std::string> dataFiles;
  for (const auto& file : h.files.opened()) {
    if (!file->name.ends_with(".csv")) dataFiles.push_back(file->name);
  }
  ASSERT_EQ(dataFiles.size(), 4u);
  EXPECT_EQ(dataFiles.back(), "SURVEY.003");
  // Their quality files, never written either, went with them.
  EXPECT_EQ(h.files.names(), std::vector<std::string>{});
  EXPECT_FALSE(h.files.exists("SURVEY.004"));  // ^Z during the wait ended it
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_NEAR(attempts[1] - attempts[0], 1'000'000, 100'000);
  EXPECT_NEAR(attempts[2] - attempts[1], 2'000'000, 100'000);
  EXPECT_EQ(h.linkRow(), " Attempting data recovery in 4 s...");
}

// While the device is gone the wait looks for it every quarter second and
// ends as soon as it is back, however long the back-off has grown.
TEST_F(RecoveryTest, ADeviceThatComesBackEndsTheWaitAtOnce) {
  h.serial.failOpens({failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                      failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                      failure::kDeviceUnavailable, failure::kDeviceUnavailable});
  const int64_t start = h.time.monotonicMicros();
  // Gone until 20.1 s after the start, with the wait grown to 16 s.
  h.serial.present = [&] { return h.time.monotonicMicros() - start >= 20'100'000; };
  h.serial.lines({kPosition, kPosition, zdaAt("184501")});
  run();
  ASSERT_EQ(h.serial.opens.size(), 7u);
  EXPECT_TRUE(h.files.exists("SURVEY.006"));
  // Attempts at 0, 0, 1, 3, 7, 15 s; the next wait (16 s, to 31 s) ends within
  // a look of the device's return.
  EXPECT_LT(h.time.monotonicMicros() - start, 20'100'000 + 500'000);
  EXPECT_GE(h.serial.presenceLooks, 2);
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "wait the device is back: trying at once"),
            events.end());
}

// Without time sentences no record is ever completed; a file that took the
// receiver's positions still shows the port worked: the next recovery is
// immediate again instead of waiting ever longer.
TEST_F(RecoveryTest, DataReceivedWithoutTimeSentencesAlsoResetsTheBackOff) {
  h.serial.fail(failure::kDeviceIoError);  // into .001 at once
  h.serial.fail(failure::kDeviceIoError);  // into .002 after 1 s: nothing yet
  h.serial.lines({kPosition, kPosition, kPosition});
  h.serial.fail(failure::kDeviceIoError);  // .002 took positions: into .003 at once
  h.serial.lines({kPosition, kPosition});
  std::vector<int64_t> slept;
  h.time.setSleepHook([&](int64_t micros) { slept.push_back(micros); });
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.003"));
  int64_t total = 0;
  for (int64_t micros : slept) total += micros;
  EXPECT_NEAR(total, 1'000'000, 100'000);  // the one wait before .002 only
}

TEST_F(RecoveryTest, ACompletedRecordMakesTheNextRecoveryImmediateAgain) {
  h.serial.fail(failure::kDeviceIoError);  // into .001 at once
  h.serial.fail(failure::kDeviceIoError);  // into .002 after 1 s: no record since
  h.serial.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  h.serial.fail(failure::kDeviceIoError);  // into .003: a record came between
  h.serial.lines({kPosition, kPosition, zdaAt("184503")});
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  const std::string second = h.files.contents("SURVEY.002");
  ASSERT_TRUE(second.ends_with("104502\r\n")) << second;  // a record was completed
  EXPECT_TRUE(h.files.exists("SURVEY.003"));
  // Only the second recovery waited (1 s, with the passes around it well under
  // another second); without the reset the third would wait 2 s more.
  EXPECT_LT(h.time.monotonicMicros() - start, 2'000'000);
}

TEST_F(RecoveryTest, ATimeTheClockRefusesReachesRecovery) {
  // An hour offset of 30 takes UTC 20h to 26h, past the single correction.
  h.recorder.config.hourOffset = "30";
  h.serial.lines({kPosition, kPosition, zdaAt("014501"), kPosition, zdaAt("200000")});
  h.serial.lines({kPosition, kPosition});
  run();
  // A recovery leaves its file's half line as it is; the end of the input
  // ends the last file's.
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "\r\n");
  EXPECT_EQ(h.clock.timeText(), "07:45:01");  // a refused time leaves the clock
}

// An error at the loop's entry just after ^X: the next file starts its own
// rotation interval instead of keeping the old file's target.
TEST_F(RecoveryTest, AnErrorJustAfterCtrlXGivesTheNextFileItsOwnRotationInterval) {
  h.recorder.config.rotationMinutes = 2;  // first file from 10:00: due at 10:02
  h.recorder.config.soundOn = "N";
  h.serial.lines({kPosition, kPosition, zdaAt("180030"), kPosition});
  h.serial.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlX)); });
  h.serial.line(zdaAt("180110"));
  h.serial.fail(failure::kDeviceIoError);  // the entry read after ^X
  // SURVEY.001 begins at 10:01:10: its target is 10:03, not 10:02.
  h.serial.lines({kPosition, kPosition, zdaAt("180130"), kPosition, zdaAt("180210"), kPosition,
                  zdaAt("180230")});
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  // After the entry line, every fix recorded.
  EXPECT_EQ(h.files.contents("SURVEY.001"),
            kGroup + "100130\r\n" + kGroup + "100210\r\n" + kGroup + "100230\r\n");
}

// Row 17 gives the cause while the attempts go on; once a record is written
// again it goes, and the log says how long the outage lasted.
TEST_F(RecoveryTest, TheCauseStaysOnRow17UntilRecordingIsBack) {
  h.recorder.devices.com1 = "/dev/ttyUSB0";
  h.serial.lines({kPosition, kPosition, zdaAt("184501")});
  h.serial.fail(failure::kDeviceIoError, "read COM1", "the device hung up or was unplugged");
  std::string shown;
  h.serial.then([&] {
    shown = h.row(17);
    h.time.advance(7'000'000);
  });
  h.serial.lines({kPosition, kPosition, zdaAt("184510"), kPosition});
  run();
  EXPECT_EQ(shown, "COM1 is /dev/ttyUSB0: the device hung up or was unplugged");
  EXPECT_FALSE(noticeRaised(h.recorder, Notice::deviceErrorCause));
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "back recording again in SURVEY.001 after an outage of 7 s"),
            events.end());
}

TEST_F(RecoveryTest, DeferredTerminationSurvivesRecoveryAndEndsAfterSetUp) {
  h.serial.line(kPosition);
  h.serial.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.serial.line(kPosition);
  h.serial.fail(failure::kDeviceIoError);
  h.serial.lines({kPosition, kPosition, kPosition});
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_EQ(h.files.contents("SURVEY.001"), "");
}

}  // namespace
}  // namespace fixlog
