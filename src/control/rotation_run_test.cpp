#include <gtest/gtest.h>

#include <algorithm>

#include "console/keys.h"
#include "continuity/rotation.h"
#include "control/program.h"
#include "platform/clock.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// With the hour offset of -8 each record sets the clock to 10:MM:SS.
class RotationTest : public ::testing::Test {
 protected:
  RotationTest() {
    h.recorder.config.soundOn = "N";
    h.keys.type("1\rsurvey\rN\r\r");
  }
  void run() { runPhases(h.recorder, ProgramPhase::recordingSetup); }
  // One fix a pass pair, the receiver's clock running on by `seconds` each.
  void fixes(int fromSecond, int count, int step = 20) {
    for (int i = 0; i < count; ++i) {
      int t = fromSecond + i * step;
      char hhmmss[7];
      std::snprintf(hhmmss, sizeof hhmmss, "18%02d%02d", t / 60, t % 60);
      h.receiver.lines({kPosition, zdaAt(hhmmss)});
    }
  }
  RecorderHarness h;
};

TEST_F(RotationTest, TheClockReachingTheTargetMinuteStartsTheNextFileWithThreeTones) {
  h.recorder.config.rotationMinutes = 1;  // entry at 10:00 gives the target minute 1
  h.receiver.line(kPosition);             // entry line
  fixes(10, 4);                           // 10:00:10, :30, :50, 10:01:10
  fixes(90, 2);
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"),
            kGroup + kGroup + "100030\r\n" + kGroup + "100050\r\n" + kGroup + "100110\r\n");
  // The port stays open across the file change, so the first position after
  // it is recorded; the new file's first time record writes no time field.
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "100150\r\n");
  EXPECT_EQ(h.receiver.opens.size(), 1u);
  EXPECT_EQ(h.receiver.closes, 1);  // at the end of the program only
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{500, 675, 800}));
  EXPECT_EQ(h.row(2), "Enter file to store data: SURVEY.001");
  EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen);
}

TEST_F(RotationTest, ZeroMinutesNeverRotates) {
  h.recorder.config.rotationMinutes = 0;
  h.receiver.line(kPosition);
  fixes(10, 10, 30);
  run();
  EXPECT_FALSE(h.files.exists("SURVEY.001"));
}

TEST_F(RotationTest, SixtyMinutesWaitsForTheClockToComeRoundAgain) {
  h.recorder.config.rotationMinutes = 60;
  h.receiver.line(kPosition);
  fixes(10, 3, 20);  // still minute 0: no rotation on the entry minute itself
  h.receiver.then([this] { h.time.advance(int64_t{3500} * 1'000'000); });  // the hour goes by
  h.receiver.lines({kPosition, zdaAt("185930"), kPosition, zdaAt("190010")});
  h.receiver.lines({kPosition, zdaAt("190030")});
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  // The position before the first time, which writes no time field; the
  // end of the input ends its line.
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "\r\n");
}

TEST_F(RotationTest, APendingTagIsWrittenIntoTheNewFile) {
  h.recorder.config.rotationMinutes = 1;
  h.receiver.lines({kPosition, kPosition, zdaAt("180010")});
  h.receiver.then([this] { h.keys.type("AB\r"); });
  h.receiver.lines({kPosition, kPosition, kPosition});
  // Enter was read by the pass reading this position; the clock then runs
  // into minute 1 by itself, so the next pass rotates with the tag pending.
  h.receiver.then([this] { h.time.advance(60'000'000); });
  h.receiver.lines({kPosition, kPosition, zdaAt("180130")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + kGroup + kGroup + kGroup);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "AB\r\n");
}

TEST_F(RotationTest, ADeferredEndStillRotatesAndEndsAfterSetUp) {
  h.recorder.config.rotationMinutes = 1;
  h.receiver.line(kPosition);
  h.receiver.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.receiver.line(kPosition);
  h.receiver.then([this] { h.time.advance(60'000'000); });
  h.receiver.lines({kPosition, kPosition, kPosition, zdaAt("180130")});
  run();
  EXPECT_TRUE(h.recorder.state.keys.terminateRequested);
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_EQ(h.files.contents("SURVEY.001"), "");
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{500, 675, 800}));
}

// The next file is open before the current one is let go, so a close that
// fails at the change (every line of the file was made durable at its end)
// is logged and recording goes on in the next file, no recovery needed.
TEST_F(RotationTest, ACloseThatFailsAtTheChangeIsLoggedAndRecordingGoesOn) {
  h.recorder.config.rotationMinutes = 1;
  h.receiver.line(kPosition);
  fixes(10, 3);  // 10:00:10 to 10:00:50
  h.receiver.then([this] { h.files.failNextClose(failure::kDeviceIoError); });
  fixes(70, 3);  // 10:01:10: due
  run();
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "100150\r\n");
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen);
  const auto events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "file closing SURVEY.000: Device I/O error"),
            events.end());
}

// The next file cannot be created (the directory has become read-only): the
// current one goes on taking every record, row 17 and the log say so, and the
// rotation is tried again at each later minute until it can be made.
TEST_F(RotationTest, ANextFileThatCannotBeCreatedKeepsRecordingInTheCurrentOne) {
  h.recorder.config.rotationMinutes = 1;
  h.files.failCreate("SURVEY.001", failure::kPermissionDenied);
  h.receiver.line(kPosition);
  fixes(10, 3);  // 10:00:10 to 10:00:50
  fixes(70, 3);  // 10:01:10 (due, refused), :30, :50: no retry within the minute
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17),
              "Cannot start SURVEY.001 (cannot write in this directory): still in "
              "SURVEY.000");
    EXPECT_EQ(h.files.opened().size(), 2u);  // SURVEY.000 and its quality file only
  });
  fixes(130, 1);  // 10:02:10: refused again
  h.receiver.then([this] { h.files.failCreate("SURVEY.001", std::nullopt); });
  fixes(150, 2);  // 10:02:30, :50: still held to the next minute
  fixes(190, 3);  // 10:03:10: rotates
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"),
            kGroup + kGroup + "100030\r\n" + kGroup + "100050\r\n" + kGroup + "100110\r\n" +
                kGroup + "100130\r\n" + kGroup + "100150\r\n" + kGroup + "100210\r\n" + kGroup +
                "100230\r\n" + kGroup + "100250\r\n" + kGroup + "100310\r\n");
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "100350\r\n");
  EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen);
  EXPECT_EQ(h.row(17), "");
  const auto events = h.logSink.events();
  const std::string held =
      "rotation cannot create SURVEY.001: Permission denied (SURVEY.001: Permission denied); "
      "recording goes on in SURVEY.000, next try in a minute";
  EXPECT_EQ(std::count(events.begin(), events.end(), held), 2);
}

// A rotation's skip of the next time field is for the file it made: a
// recovery before that field was reached gives its own file a first record
// with its time.
TEST_F(RotationTest, NoRotationStateReachesTheFileOfARecovery) {
  h.recorder.config.rotationMinutes = 1;
  h.receiver.line(kPosition);
  fixes(10, 4);  // into SURVEY.001 at 10:01:10
  h.receiver.line(kPosition);
  h.receiver.fail(failure::kDeviceIoError);
  h.receiver.line(kPosition);  // the entry line of the reopened port
  fixes(90, 2);
  run();
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup);
  EXPECT_EQ(h.files.contents("SURVEY.002"), kGroup + "100130\r\n" + kGroup + "100150\r\n");
}

}  // namespace
}  // namespace fixlog
