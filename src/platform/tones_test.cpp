/*
 * Drives ToneScheduler with a fake clock and a fake sink, so the cases can check to the
 * microsecond when a tone started and whether a call slept. Advancing the clock starts nothing by
 * itself: a queued tone begins at the next startDue(), tone() or wait.
 */
#include "platform/tones.h"

#include <gtest/gtest.h>

#include "platform/interrupts.h"
#include "state/operation_error.h"
#include "testing/fake_time.h"
#include "testing/fake_tones.h"

namespace fixlog {
namespace {

constexpr int64_t kTwoTicks = 2 * 1'000'000 * 10 / 182;  // 109890 us

class ToneSchedulerTest : public ::testing::Test {
 protected:
  FakeTimeSource time;
  // Members are built in this order: the sink and the scheduler take the clock declared above
  // them, so both read one time.
  FakeToneSink sink{time};
  Interrupts interrupts;
  ToneScheduler tones{time, sink, interrupts};
};

TEST_F(ToneSchedulerTest, AToneStartsAtOnceAndTheCallReturnsWhileItSounds) {
  int64_t start = time.monotonicMicros();
  tones.tone(800, 2);
  EXPECT_EQ(time.monotonicMicros(), start);
  EXPECT_EQ(time.sleepCount(), 0);
  ASSERT_EQ(sink.plays().size(), 1u);
  EXPECT_EQ(sink.plays()[0], (PlayedTone{800, kTwoTicks, start}));
  EXPECT_TRUE(sink.soundingAt(start + kTwoTicks - 1));
}

TEST_F(ToneSchedulerTest, BackToBackTonesAreQueuedAndStartWhenTheOneBeforeEnds) {
  int64_t start = time.monotonicMicros();
  tones.tone(500, 1);
  tones.tone(675, 2);
  tones.tone(1200, 2);
  // No call waited: the first sounds, the others wait their turn.
  EXPECT_EQ(time.monotonicMicros(), start);
  EXPECT_EQ(time.sleepCount(), 0);
  EXPECT_EQ(sink.hertzPlayed(), (std::vector<int>{500}));
  const int64_t oneTick = 1'000'000 * 10 / 182;
  EXPECT_EQ(tones.serviceDueInMicros(), oneTick);
  time.advance(oneTick - 1);
  tones.startDue();
  EXPECT_EQ(sink.plays().size(), 1u) << "started before the tone before it ended";
  time.advance(1);
  tones.startDue();
  // Started late, a tone still ends the length after its own start.
  time.advance(kTwoTicks + 3);
  tones.startDue();
  auto plays = sink.plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].startedAt, start);
  EXPECT_EQ(plays[1].startedAt, start + oneTick);
  // A tone's end is counted from its actual start, so the 3 us delay carries over: 54945 + 109890
  // + 3 = 164838 us after the first start.
  EXPECT_EQ(plays[2].startedAt, start + oneTick + kTwoTicks + 3);
  // The last tone still sounds, but with nothing queued there is no start to wake for.
  EXPECT_EQ(tones.serviceDueInMicros(), WatchedInput::kNoDeadline);
  EXPECT_TRUE(sink.soundingAt(time.monotonicMicros()));
}

TEST_F(ToneSchedulerTest, WaitUntilLastStartedKeepsThePaceOfWaitingRequests) {
  int64_t start = time.monotonicMicros();
  tones.tone(700, 1);
  tones.tone(1200, 2);
  tones.tone(700, 2);
  tones.waitUntilLastStarted();
  const int64_t oneTick = 1'000'000 * 10 / 182;
  // The wait ends as the third tone starts, 54945 + 109890 = 164835 us in, and does not sit out
  // its two ticks.
  EXPECT_EQ(time.monotonicMicros(), start + oneTick + kTwoTicks);
  EXPECT_EQ(sink.hertzPlayed(), (std::vector<int>{700, 1200, 700}));
}

TEST_F(ToneSchedulerTest, TonesAskedForFasterThanTheyPlayAreDroppedPastASecond) {
  // A fast receiver after a data error: two tones a record, twenty records a second.
  for (int record = 0; record < 200; ++record) {
    tones.tone(800, 1);
    tones.tone(500, 1);
    time.advance(50'000);
    tones.startDue();
  }
  // With 18 tones waiting the backlog is 989010 us and a 19th is still taken; at 1043955 us
  // further ones are dropped. The two-second bound leaves room for that overshoot.
  EXPECT_LE(tones.queued() * (1'000'000 * 10 / 182), 2 * ToneScheduler::kMaxBacklogMicros);
  EXPECT_EQ(time.sleepCount(), 0);
}

TEST_F(ToneSchedulerTest, TimePassedSinceAToneCountsTowardsItsEnd) {
  tones.tone(700, 2);
  time.advance(kTwoTicks + 5'000);  // the program worked on meanwhile
  int64_t now = time.monotonicMicros();
  tones.tone(700, 2);
  EXPECT_EQ(sink.plays()[1].startedAt, now);
  EXPECT_EQ(time.sleepCount(), 0);
}

TEST_F(ToneSchedulerTest, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  struct Case {
    double hertz, ticks;
  };
  const Case bad[] = {{36.9, 1}, {32768, 1}, {0, 1}, {440, -0.5}, {440, 65536}};
  for (const Case& c : bad) {
    try {
      tones.tone(c.hertz, c.ticks);
      ADD_FAILURE() << "accepted " << c.hertz << " Hz for " << c.ticks << " ticks";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Illegal function call");
    }
  }
  EXPECT_TRUE(sink.plays().empty());

  tones.tone(37, 1);
  // The limits themselves are accepted. This tone would last about an hour (65535 / 18.2 = 3601
  // s), so the wait below is for its start, one tick on, not its end.
  tones.tone(32767, 65535);
  tones.waitUntilLastStarted();
  EXPECT_EQ(sink.hertzPlayed(), (std::vector<int>{37, 32767}));
}

TEST_F(ToneSchedulerTest, ZeroTicksSilencesAtOnceAndFreesTheNextTone) {
  tones.tone(800, 100);
  int64_t now = time.monotonicMicros();
  tones.tone(800, 0);
  EXPECT_EQ(sink.silences(), (std::vector<int64_t>{now}));
  EXPECT_FALSE(sink.soundingAt(now));
  // If silence() left the old end time standing, this tone would be queued behind the 100 ticks
  // that were cut short.
  tones.tone(500, 1);
  EXPECT_EQ(sink.plays().back().startedAt, now);
  EXPECT_EQ(time.sleepCount(), 0);
}

TEST_F(ToneSchedulerTest, WaitUntilQuietWaitsForTheToneAndNoLonger) {
  tones.waitUntilQuiet();
  EXPECT_EQ(time.sleepCount(), 0);

  int64_t start = time.monotonicMicros();
  tones.tone(1200, 2);
  tones.waitUntilQuiet();
  // The wait sleeps at most 50000 us at a time, here 50000, 50000 and 9890, and so ends exactly
  // with the tone.
  EXPECT_EQ(time.monotonicMicros(), start + kTwoTicks);
  EXPECT_FALSE(sink.soundingAt(time.monotonicMicros()));
}

TEST_F(ToneSchedulerTest, ABreakEndsAWaitForATone) {
  tones.tone(800, 1000);  // almost a minute
  int64_t start = time.monotonicMicros();
  // The break arrives during the first sleep and is seen at the next checkpoint, so at most one
  // slice passes and the queued second tone never starts.
  time.setSleepHook([&](int64_t) { interrupts.requestBreak(); });
  tones.tone(800, 1);
  EXPECT_THROW(tones.waitUntilQuiet(), ProgramEnd);
  EXPECT_LE(time.monotonicMicros() - start, 50'000);
  EXPECT_EQ(sink.plays().size(), 1u);
}

TEST_F(ToneSchedulerTest, SilenceStopsTheSinkAndEndsTheWait) {
  tones.tone(800, 1000);
  tones.silence();
  EXPECT_EQ(sink.silences().size(), 1u);
  tones.waitUntilQuiet();
  EXPECT_EQ(time.sleepCount(), 0);
}

}  // namespace
}  // namespace fixlog
