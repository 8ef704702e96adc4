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
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502"), kPosition});
  h.receiver.fail(failure::kDeviceIoError);
  h.receiver.lines({kPosition, kPosition, zdaAt("184503"), kPosition, zdaAt("184504")});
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
  h.receiver.fail(failure::kDeviceTimeout);
  h.receiver.fail(failure::kDeviceTimeout);
  bool looked = false;
  h.time.setSleepHook([&](int64_t) {
    if (looked) return;
    looked = true;
    // The second recovery in a row waits before its attempt; its lines show meanwhile.
    // The attempt in SURVEY.001 failed before the file took a byte: the next
    // attempt takes the number again.
    EXPECT_EQ(h.row(15).substr(39, 3), " 1 ");
    EXPECT_EQ(h.cell(15, 41).foreground, 30);
    EXPECT_EQ(h.cell(15, 41).background, 1);
    EXPECT_EQ(h.linkRow(), " Attempting data recovery in 1 s...");
  });
  run();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
}

// A close that fails leaves the port released: recovery runs once for it and
// recording goes on, instead of the same close failing for ever. The set-up
// it struck had not made its file yet, so the number is used once.
TEST_F(RecoveryTest, AFailingCloseIsRecoveredOnceAndRecordingGoesOn) {
  h.receiver.lines({kPosition, zdaAt("184501")});
  h.receiver.fail(failure::kDeviceIoError);
  h.receiver.failCloses(3, failure::kDeviceTimeout);
  h.receiver.lines({kPosition, kPosition, zdaAt("184503"), kPosition, zdaAt("184504")});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 1);
}

TEST_F(RecoveryTest, WithoutAutoRecoverTheNoticeStaysAndTheProgramEnds) {
  for (const char* value : {"N", "y", "Yes", ""}) {
    RecorderHarness r;
    r.recorder.config.autoRecover = value;
    r.keys.type("1\rsurvey\rN\r\r");
    r.receiver.fail(failure::kDeviceIoError);
    EXPECT_EQ(runPhases(r.recorder, ProgramPhase::recordingSetup), exit_status::kDeviceError);
    EXPECT_EQ(r.linkRow(), "A device timeout or similar error has occurred.") << value;
    EXPECT_EQ(r.row(23), "") << value;  // the 47 blanks cover the header line
    EXPECT_EQ(r.console.screen().row(), 23);
    EXPECT_FALSE(r.files.exists("SURVEY.001"));
    EXPECT_FALSE(r.receiver.isOpen());
  }
}

TEST_F(RecoveryTest, RecurringFaultWaitsLongerEachTimeWithTheKeyboardLive) {
  // The port never opens, for a cause the wait cannot watch pass: each
  // attempt fails at once.
  h.receiver.failOpens({failure::kDeviceTimeout, failure::kDeviceTimeout, failure::kDeviceTimeout,
                        failure::kDeviceTimeout});
  std::vector<int64_t> attempts;
  int opensSeen = 0;
  h.time.setSleepHook([&](int64_t slept) {
    if (static_cast<int>(h.receiver.opens.size()) != opensSeen) {
      opensSeen = static_cast<int>(h.receiver.opens.size());
      attempts.push_back(h.time.monotonicMicros() - slept);  // when the wait began
    }
    if (opensSeen == 4) h.keys.press(keys::single(keys::kCtrlZ));
  });
  EXPECT_EQ(run(), 0);
  // Each failed attempt's file, never written, is gone: the outage leaves
  // no empty files, and each attempt after the first takes its number again.
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 1);
  std::vector<std::string> dataFiles;
  for (const auto& file : h.files.opened()) {
    if (!file->name.ends_with(".csv")) dataFiles.push_back(file->name);
  }
  EXPECT_EQ(dataFiles,
            (std::vector<std::string>{"SURVEY.000", "SURVEY.001", "SURVEY.001", "SURVEY.001"}));
  // Their quality files, never written either, went with them.
  EXPECT_EQ(h.files.names(), std::vector<std::string>{});
  EXPECT_EQ(h.receiver.opens.size(), 4u);  // ^Z during the wait ended it
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_NEAR(attempts[1] - attempts[0], 1'000'000, 100'000);
  EXPECT_NEAR(attempts[2] - attempts[1], 2'000'000, 100'000);
  EXPECT_EQ(h.linkRow(), " Attempting data recovery in 4 s...");
}

// While the device is gone the wait looks for it every quarter second and
// ends as soon as it is back, however long the back-off has grown.
TEST_F(RecoveryTest, ADeviceThatComesBackEndsTheWaitAtOnce) {
  h.receiver.failOpens({failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable, failure::kDeviceUnavailable});
  const int64_t start = h.time.monotonicMicros();
  // Gone until 20.1 s after the start, with the wait grown to 16 s.
  h.receiver.present = [&] { return h.time.monotonicMicros() - start >= 20'100'000; };
  h.receiver.lines({kPosition, kPosition, zdaAt("184501")});
  run();
  ASSERT_EQ(h.receiver.opens.size(), 7u);
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  // Attempts at 0, 0, 1, 3, 7, 15 s; the next wait (16 s, to 31 s) ends within
  // a look of the device's return.
  EXPECT_LT(h.time.monotonicMicros() - start, 20'100'000 + 500'000);
  EXPECT_GE(h.receiver.presenceLooks, 2);
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "wait the device is back: trying at once"),
            events.end());
}

// The device came back between the failed open and the wait: the wait looks
// at once, and the attempt comes without the grown back-off.
TEST_F(RecoveryTest, ADeviceBackBeforeTheWaitBeginsIsTriedAtOnce) {
  h.receiver.failOpens({failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable});
  // Gone until the fifth open has failed, then there at once.
  h.receiver.present = [&] { return h.receiver.opens.size() >= 5; };
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(h.receiver.opens.size(), 6u);
  // Waits of 1, 2 and 4 s with the device gone; the fifth failure's 8 s
  // wait ends at its first look.
  EXPECT_LT(h.time.monotonicMicros() - start, 7'500'000);
  EXPECT_TRUE(h.files.contents("SURVEY.001").ends_with(kGroup + "104502\r\n"));
}

// A directory that could not be written is watched as the device is: the
// attempt comes within a look of its being writable again.
TEST_F(RecoveryTest, ADirectoryWritableAgainEndsTheWaitAtOnce) {
  h.receiver.fail(failure::kDeviceIoError);  // into .001, whose create is refused
  h.files.failCreate("SURVEY.001", failure::kPermissionDenied);
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  const int64_t start = h.time.monotonicMicros();
  const int64_t writable = start + 9'300'000;  // in the 8 s wait after 1 + 2 + 4 s
  h.time.setSleepHook([&](int64_t) {
    if (h.time.monotonicMicros() >= writable) h.files.failCreate("SURVEY.001", std::nullopt);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(h.files.contents("SURVEY.001").ends_with(kGroup + "104502\r\n"));
  EXPECT_LT(h.time.monotonicMicros() - writable, 1'000'000);  // not the 8 s wait's end
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 1);
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "wait the directory can be written again: trying at once"),
            events.end());
}

// Any key but ^Z asks for the attempt at once.
TEST_F(RecoveryTest, AKeyDuringTheWaitTriesAtOnce) {
  h.receiver.failOpens({failure::kDeviceTimeout, failure::kDeviceTimeout, failure::kDeviceTimeout});
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  const int64_t start = h.time.monotonicMicros();
  h.keys.setTime(h.time);
  // Into the 4 s wait after the third failure (at 0, 1 and 3 s).
  h.keys.pressAt(h.time, start + 3'500'000, "a");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.receiver.opens.size(), 4u);
  EXPECT_TRUE(h.files.contents("SURVEY.001").ends_with(kGroup + "104502\r\n"));
  EXPECT_LT(h.time.monotonicMicros() - start, 3'600'000);
}

// A cause the look cannot see (the device is there, yet each open fails as
// though it were not): the early attempt comes once, and the waits after it
// run their course, never a retry at every look.
TEST_F(RecoveryTest, ACauseThatOnlyLooksPassedStillBacksOff) {
  h.receiver.failOpens({failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable, failure::kDeviceUnavailable,
                        failure::kDeviceUnavailable});
  h.receiver.lines({kPosition, kPosition, zdaAt("184501")});
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(h.receiver.opens.size(), 6u);
  // After the first failure at once; then waits of 1 s (ended at once), 2 s
  // (run), 4 s (ended at once), 8 s (run).
  EXPECT_GE(h.time.monotonicMicros() - start, 10'000'000);
  EXPECT_LT(h.time.monotonicMicros() - start, 11'000'000);
}

// Without time sentences no record is ever completed; a file that took the
// receiver's positions still shows the port worked: the next recovery is
// immediate again instead of waiting ever longer.
TEST_F(RecoveryTest, DataReceivedWithoutTimeSentencesAlsoResetsTheBackOff) {
  h.receiver.fail(failure::kDeviceIoError);  // into .001 at once
  h.receiver.fail(failure::kDeviceIoError);  // into .001 again after 1 s: nothing yet
  h.receiver.lines({kPosition, kPosition, kPosition});
  h.receiver.fail(failure::kDeviceIoError);  // .001 took positions: into .002 at once
  h.receiver.lines({kPosition, kPosition});
  std::vector<int64_t> slept;
  h.time.setSleepHook([&](int64_t micros) { slept.push_back(micros); });
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.002"));
  int64_t total = 0;
  for (int64_t micros : slept) total += micros;
  EXPECT_NEAR(total, 1'000'000, 100'000);  // the one wait before .002 only
}

TEST_F(RecoveryTest, ACompletedRecordMakesTheNextRecoveryImmediateAgain) {
  h.receiver.fail(failure::kDeviceIoError);  // into .001 at once
  h.receiver.fail(failure::kDeviceIoError);  // into .001 again after 1 s: no record since
  h.receiver.lines({kPosition, kPosition, zdaAt("184501"), kPosition, zdaAt("184502")});
  h.receiver.fail(failure::kDeviceIoError);  // into .002: a record came between
  h.receiver.lines({kPosition, kPosition, zdaAt("184503")});
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  const std::string second = h.files.contents("SURVEY.001");
  ASSERT_TRUE(second.ends_with("104502\r\n")) << second;  // a record was completed
  EXPECT_TRUE(h.files.exists("SURVEY.002"));
  // Only the second recovery waited (1 s, with the passes around it well under
  // another second); without the reset the third would wait 2 s more.
  EXPECT_LT(h.time.monotonicMicros() - start, 2'000'000);
}

TEST_F(RecoveryTest, ATimeTheClockRefusesReachesRecovery) {
  // An hour offset of 30 takes UTC 20h to 26h, past the single correction.
  h.recorder.config.hourOffset = "30";
  h.receiver.lines({kPosition, kPosition, zdaAt("014501"), kPosition, zdaAt("200000")});
  h.receiver.lines({kPosition, kPosition});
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
  h.receiver.lines({kPosition, kPosition, zdaAt("180030"), kPosition});
  h.receiver.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlX)); });
  h.receiver.line(zdaAt("180110"));
  h.receiver.fail(failure::kDeviceIoError);  // the entry read after ^X
  // SURVEY.001 begins at 10:01:10: its target is 10:03, not 10:02.
  h.receiver.lines({kPosition, kPosition, zdaAt("180130"), kPosition, zdaAt("180210"), kPosition,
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
  h.receiver.lines({kPosition, kPosition, zdaAt("184501")});
  h.receiver.fail(failure::kDeviceIoError, "read COM1", "the device hung up or was unplugged");
  std::string shown;
  h.receiver.then([&] {
    shown = h.row(17);
    h.time.advance(7'000'000);
  });
  h.receiver.lines({kPosition, kPosition, zdaAt("184510"), kPosition});
  run();
  EXPECT_EQ(shown, "COM1 is /dev/ttyUSB0: the device hung up or was unplugged");
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::deviceErrorCause));
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "back recording again in SURVEY.001 after an outage of 7 s"),
            events.end());
}

TEST_F(RecoveryTest, DeferredTerminationSurvivesRecoveryAndEndsAfterSetUp) {
  h.receiver.line(kPosition);
  h.receiver.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.receiver.line(kPosition);
  h.receiver.fail(failure::kDeviceIoError);
  h.receiver.lines({kPosition, kPosition, kPosition});
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_EQ(h.files.contents("SURVEY.001"), "");
}

}  // namespace
}  // namespace fixlog
