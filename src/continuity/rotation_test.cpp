#include "continuity/rotation.h"

#include <gtest/gtest.h>

#include "console/keys.h"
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
      h.serial.lines({kPosition, zdaAt(hhmmss)});
    }
  }
  RecorderHarness h;
};

TEST_F(RotationTest, TheClockReachingTheTargetMinuteStartsTheNextFileWithThreeTones) {
  h.recorder.config.rotationMinutes = 1;  // entry at 10:00 gives the target minute 1
  h.serial.line(kPosition);               // entry line
  fixes(10, 4);                           // 10:00:10, :30, :50, 10:01:10
  fixes(90, 2);
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"),
            kGroup + kGroup + "100030\r\n" + kGroup + "100050\r\n" + kGroup + "100110\r\n");
  // The port stays open across the file change, so the first position after
  // it is recorded; the new file's first time record writes no time field.
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "100150\r\n");
  EXPECT_EQ(h.serial.opens.size(), 1u);
  EXPECT_EQ(h.serial.closes, 1);  // at the end of the program only
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{500, 675, 800}));
  EXPECT_EQ(h.row(2), "Enter file to store data: SURVEY.001");
  EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen);
}

TEST_F(RotationTest, ZeroMinutesNeverRotates) {
  h.recorder.config.rotationMinutes = 0;
  h.serial.line(kPosition);
  fixes(10, 10, 30);
  run();
  EXPECT_FALSE(h.files.exists("SURVEY.001"));
}

TEST_F(RotationTest, SixtyMinutesWaitsForTheClockToComeRoundAgain) {
  h.recorder.config.rotationMinutes = 60;
  h.serial.line(kPosition);
  fixes(10, 3, 20);  // still minute 0: no rotation on the entry minute itself
  h.serial.then([this] { h.time.advance(int64_t{3500} * 1'000'000); });  // the hour goes by
  h.serial.lines({kPosition, zdaAt("185930"), kPosition, zdaAt("190010")});
  h.serial.lines({kPosition, zdaAt("190030")});
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  // The position before the first time, which writes no time field.
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup);
}

TEST_F(RotationTest, APendingTagIsWrittenIntoTheNewFile) {
  h.recorder.config.rotationMinutes = 1;
  h.serial.lines({kPosition, kPosition, zdaAt("180010")});
  h.serial.then([this] { h.keys.type("AB\r"); });
  h.serial.lines({kPosition, kPosition, kPosition});
  // Enter was read by the pass reading this position; the clock then runs
  // into minute 1 by itself, so the next pass rotates with the tag pending.
  h.serial.then([this] { h.time.advance(60'000'000); });
  h.serial.lines({kPosition, kPosition, zdaAt("180130")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + kGroup + kGroup + kGroup);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + "AB\r\n");
}

TEST_F(RotationTest, ADeferredEndStillRotatesAndEndsAfterSetUp) {
  h.recorder.config.rotationMinutes = 1;
  h.serial.line(kPosition);
  h.serial.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.serial.line(kPosition);
  h.serial.then([this] { h.time.advance(60'000'000); });
  h.serial.lines({kPosition, kPosition, kPosition, zdaAt("180130")});
  run();
  EXPECT_TRUE(h.recorder.state.keys.terminateRequested);
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_EQ(h.files.contents("SURVEY.001"), "");
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{500, 675, 800}));
}

// A close that fails at the change goes to recovery, which takes the next
// number: no file number is skipped.
TEST_F(RotationTest, ACloseThatFailsAtTheChangeSkipsNoFileNumber) {
  h.recorder.config.rotationMinutes = 1;
  h.serial.line(kPosition);
  fixes(10, 3);  // 10:00:10 to 10:00:50
  h.serial.then([this] { h.files.failNextClose(failure::kDiskFull); });
  fixes(70, 3);  // 10:01:10: due
  run();
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_FALSE(h.files.exists("SURVEY.002"));
  EXPECT_EQ(h.recorder.state.naming.fileNumber, 1);
  EXPECT_TRUE(h.recorder.state.continuity.dataErrorSeen);
}

// The rule alone, against a clock that runs, is set by time records, jumps
// and goes back. Each step moves the clock and the real time on by the given
// seconds and says whether the file is then due; the interval begins at 10:05:00.
TEST(RotationRule, DueOnceTheTargetMinuteIsReachedSinceTheFileWasOpened) {
  struct Step {
    int clockSeconds;  // clock moved on by this (negative: set back)
    int realSeconds;   // time really gone by
    bool due;
  };
  const struct {
    const char* what;
    float minutes;
    std::vector<Step> steps;
  } cases[] = {
      {"running into the target minute", 30, {{1790, 1790, false}, {9, 9, false}, {1, 1, true}}},
      {"time records following the receiver",
       30,
       {{1500, 1500, false}, {280, 260, false}, {21, 20, true}}},
      {"jumping over the target minute", 30, {{1795, 1795, false}, {30, 2, true}}},
      {"a pause or silence over the minute", 30, {{600, 600, false}, {2400, 2400, true}}},
      {"the receiver's time hours and seconds away at the first record",
       30,
       {{5 * 3600 + 20, 1, false}, {1770, 1770, false}, {10, 10, true}}},
      {"set back by hours and seconds",
       30,
       {{-3 * 3600 - 10, 1, false}, {1799, 1799, false}, {10, 10, false}, {1, 1, true}}},
      {"set back within the hour: the target minute comes again",
       30,
       {{1790, 1790, false}, {-600, 1, false}, {599, 599, false}, {10, 10, false}, {1, 1, true}}},
      {"set forward within the hour", 30, {{60, 60, false}, {1800, 2, true}}},
      {"sixty minutes: once an hour", 60, {{3540, 3540, false}, {60, 60, true}}},
      {"zero never rotates", 0, {{7200, 7200, false}}},
      {"a fraction of a minute: the next whole minute", 1.5f, {{119, 119, false}, {1, 1, true}}},
  };
  for (const auto& c : cases) {
    RotationWatch watch;
    int64_t clock = civilMicros(2026, 12, 24, 10, 5, 0);
    int64_t real = 1'000'000'000;
    startRotationInterval(watch, clock, real, true);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      clock += int64_t{c.steps[i].clockSeconds} * 1'000'000;
      real += int64_t{c.steps[i].realSeconds} * 1'000'000;
      EXPECT_EQ(rotationDue(watch, c.minutes, clock, real, true), c.steps[i].due)
          << c.what << ", step " << i;
    }
  }
}

// Half a minute from a file opened at 10:05:40 (past the half): not due at
// once, nor at every pass until the minute turns; due at 10:06:00, and the file
// opened then waits for 10:07:00. Once a minute, never a file a pass.
TEST(RotationRule, AFractionOfAMinuteRotatesOnceAMinuteAtMost) {
  RotationWatch watch;
  int64_t clock = civilMicros(2026, 12, 24, 10, 5, 40);
  int64_t real = 0;
  startRotationInterval(watch, clock, real, true);
  EXPECT_FALSE(rotationDue(watch, 0.5f, clock, real, true));
  for (int second = 41; second < 60; ++second) {
    clock += 1'000'000;
    real += 1'000'000;
    ASSERT_FALSE(rotationDue(watch, 0.5f, clock, real, true)) << second;
  }
  clock += 1'000'000;
  real += 1'000'000;
  EXPECT_TRUE(rotationDue(watch, 0.5f, clock, real, true));
  startRotationInterval(watch, clock, real, true);  // the next file, at 10:06:00
  clock += 59'000'000;
  real += 59'000'000;
  EXPECT_FALSE(rotationDue(watch, 0.5f, clock, real, true));
  clock += 1'000'000;
  real += 1'000'000;
  EXPECT_TRUE(rotationDue(watch, 0.5f, clock, real, true));
}

// After a rotation the next interval begins afresh: a clock set back just
// after the change cannot rotate again within the interval.
TEST(RotationRule, AClockSetBackNeverRotatesTwiceWithinOneInterval) {
  RotationWatch watch;
  int64_t clock = civilMicros(2026, 12, 24, 10, 35, 0);
  int64_t real = 0;
  startRotationInterval(watch, clock, real, true);  // the new file, opened at 10:35:00
  for (int second = 1; second <= 1790; ++second) {
    // The receiver sets the clock back ten minutes once, then runs on.
    clock += second == 5 ? -600'000'000 : 1'000'000;
    real += 1'000'000;
    ASSERT_FALSE(rotationDue(watch, 30, clock, real, true)) << second;
  }
}

// Before the first time record the clock shows the machine's time; the
// interval is then placed on the receiver's clock, however far the two differ.
TEST(RotationRule, TheFirstTimeRecordPutsTheIntervalOnTheReceiversClock) {
  for (int64_t apart : {int64_t{45} * 60, int64_t{-7} * 3600 - 1234, int64_t{3}}) {
    RotationWatch watch;
    int64_t clock = civilMicros(2026, 12, 24, 10, 0, 0);
    int64_t real = 0;
    startRotationInterval(watch, clock, real, false);
    clock += 20'000'000;
    real += 20'000'000;
    EXPECT_FALSE(rotationDue(watch, 30, clock, real, false));
    // 30 s in, the first record sets the clock `apart` seconds away: the
    // interval began 30 s before it by the receiver's clock, and its target
    // is 30 minutes on from the start of that minute.
    clock = civilMicros(2026, 12, 24, 10, 0, 30) + apart * 1'000'000;
    const int64_t beganIntoMinute = ((clock / 1'000'000 - 30) % 60 + 60) % 60;
    real += 10'000'000;
    EXPECT_FALSE(rotationDue(watch, 30, clock, real, true)) << apart;
    const int64_t toTarget = (30 * 60 - 30 - beganIntoMinute) * 1'000'000;
    clock += toTarget - 1'000'000;
    real += toTarget - 1'000'000;
    EXPECT_FALSE(rotationDue(watch, 30, clock, real, true)) << apart;
    clock += 1'000'000;
    real += 1'000'000;
    EXPECT_TRUE(rotationDue(watch, 30, clock, real, true)) << apart;
  }
}

}  // namespace
}  // namespace fixlog
