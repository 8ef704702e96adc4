#include "continuity/rotation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace fixlog {
namespace {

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
