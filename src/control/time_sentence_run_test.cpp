#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "acquisition/time_sentence.h"
#include "console/keys.h"
#include "control/program.h"
#include "recorder/notice_line.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

std::string rmcAt(const std::string& hhmmss, const std::string& ddmmyy = "211295") {
  return "$GNRMC," + hhmmss + ".00,A,4823.517,N,12327.864,W,0.4,93.1," + ddmmyy + ",,,A*6B";
}
// The 08 and 1.0 fields are what kCurrentFix shows as 8 sats and HDOP 1.0, so the two constants
// must change together.
const std::string kGga = "$GPGGA,184500.00,4823.517,N,12327.864,W,1,08,1.0,12.0,M,,M,,*47";
// Row 17 while no notice ranks above the current fix of kGga.
const std::string kCurrentFix = "GPS  8 sats  HDOP 1.0";

class TimeSentenceTest : public ::testing::Test {
 protected:
  void answers() { h.keys.type("1\rsurvey\rN\r\r"); }
  int run() { return runPhases(h.recorder, ProgramPhase::recordingSetup); }
  std::string file() const { return h.files.contents("SURVEY.000"); }
  // One second of a receiver's output, the clock moving on with it.
  void secondOf(std::initializer_list<std::string> lines) {
    h.receiver.then([this] { h.time.advance(1'000'000); });
    h.receiver.lines(lines);
  }

  RecorderHarness h;
};

TEST_F(TimeSentenceTest, WithTimeRmcEveryFixIsARecordWithItsLocalTime) {
  h.recorder.timeSentence = TimeSentence::rmc;
  answers();
  h.receiver.line(kPosition);  // the entry line
  for (const char* t : {"184501", "184502", "184503", "184504"}) {
    // A ZDA, were one sent, is just another sentence now.
    h.receiver.lines({kGga, kPosition, rmcAt(t), zdaAt("000000")});
  }
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), kGroup + kGroup + "104502\r\n" + kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_EQ(h.clock.timeText(), "10:45:04");
}

TEST_F(TimeSentenceTest, WithTimeRmcCtrlZAfterAnRmcEndsAtOnce) {
  h.recorder.timeSentence = TimeSentence::rmc;
  answers();
  h.receiver.lines({kPosition, kPosition});
  h.receiver.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.receiver.lines({rmcAt("184503"), kPosition, rmcAt("184504")});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), kGroup + "\r\n");
  EXPECT_FALSE(h.recorder.state.keys.terminateRequested);
}

TEST_F(TimeSentenceTest, HintAfterThirtySecondsOfSentencesWithoutZdaClearedByTheNextTimeRecord) {
  h.recorder.timeSentence = TimeSentence::zda;
  answers();
  h.receiver.line(kPosition);
  for (int s = 0; s < 29; ++s) secondOf({kGga, kPosition, rmcAt("184500")});
  h.receiver.then([this] { EXPECT_EQ(h.row(17), kCurrentFix); });
  secondOf({kGga});
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17), "No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG.DEV");
    EXPECT_EQ(h.cell(17, 1).foreground, 14);
  });
  secondOf({kPosition, zdaAt("184500"), kPosition, zdaAt("184501")});
  h.receiver.then([this] { EXPECT_EQ(h.row(17), kCurrentFix); });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::missingTimeHint));
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_EQ(
      std::count(events.begin(), events.end(),
                 "hint No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG.DEV"),
      1);
}

// A receiver's epoch at a UTC time of day given in tenths of a second.
std::vector<std::string> epochAt(int tenths) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d.%d0", tenths / 36000 % 24, tenths / 600 % 60,
                tenths / 10 % 60, tenths % 10);
  const std::string t = time;
  return {"$GPGGA," + t + ",4823.517,N,12327.864,W,1,08,1.0,12.0,M,,M,,", kPosition,
          "$GPZDA," + t + ",21,12,1995,00,00"};
}

// The receiver's time jumping while the port stayed open, beyond what the
// program's own clock saw pass (the program was stopped, the computer
// suspended, and the lines sent meanwhile were lost): a `gap` event with its
// length and row 17's notice. The same receiver losing an epoch or two, a slow
// one, or one that fell quiet and came back, is no gap. Cases: epoch length,
// the jump, whether the program's clock ran over it, the event if a gap.
TEST_F(TimeSentenceTest, AJumpInTheReceiversTimeIsAGap) {
  const int start = (18 * 3600 + 45 * 60) * 10;  // 18:45:00.0
  const struct {
    int epochTenths;
    int jumpTenths;
    bool programSawIt;
    const char* event;  // empty: no gap
  } cases[] = {
      {1, 101, false,
       "gap the receiver's time jumped 10.1 s, from 18:45:00 to 18:45:10 UTC, with COM1 open: "
       "what it sent in between was lost"},
      {10, 600, false,
       "gap the receiver's time jumped 60.0 s, from 18:45:04 to 18:46:04 UTC, with COM1 open: "
       "what it sent in between was lost"},
      {10, 30, false, ""},   // a 1 Hz receiver losing two epochs
      {50, 100, false, ""},  // a receiver sending every 5 s, losing one
      {10, 600, true, ""},   // a receiver quiet for a minute
  };
  for (const auto& c : cases) {
    RecorderHarness r;
    r.keys.type("1\rsurvey\rN\r\r");
    r.receiver.line(kPosition);
    int t = start;
    const auto epoch = [&](int tenths) {
      for (const std::string& line : epochAt(tenths)) r.receiver.line(line);
    };
    for (int i = 0; i < 5; ++i, t += c.epochTenths) {
      r.receiver.then([&r, &c] { r.time.advance(int64_t{c.epochTenths} * 100'000); });
      epoch(t);
    }
    t -= c.epochTenths;
    if (c.programSawIt)
      r.receiver.then([&r, &c] { r.time.advance(int64_t{c.jumpTenths} * 100'000); });
    t += c.jumpTenths;
    for (int i = 0; i < 3; ++i, t += c.epochTenths) epoch(t);
    runPhases(r.recorder, ProgramPhase::recordingSetup);
    const std::vector<std::string> events = r.logSink.events();
    const auto gap = std::find_if(events.begin(), events.end(),
                                  [](const std::string& e) { return e.rfind("gap ", 0) == 0; });
    if (*c.event == '\0') {
      EXPECT_EQ(gap, events.end()) << *gap;
      EXPECT_FALSE(r.recorder.noticeLine.raised(Notice::receiverGap));
    } else {
      ASSERT_NE(gap, events.end()) << c.event;
      EXPECT_EQ(*gap, c.event);
      const std::string length = gap->substr(31, gap->find(" s,") - 31);
      EXPECT_EQ(r.row(17).substr(0, 12 + length.size()), "Gap of " + length + " s in");
    }
  }
}

// The program stopped for 40 s while a receiver sends no ZDA: the stop is no
// time in which a ZDA was missed, so the hint comes after 30 s of lines heard
// and not at the moment the program runs again.
TEST_F(TimeSentenceTest, AStopOfTheProgramIsNoTimeWithoutZda) {
  h.recorder.timeSentence = TimeSentence::zda;
  answers();
  h.receiver.line(kPosition);
  for (int s = 0; s < 20; ++s) secondOf({kPosition});
  h.receiver.then([this] { h.time.advance(40'000'000); });
  for (int s = 0; s < 5; ++s) secondOf({kPosition});
  h.receiver.then([this] { EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::missingTimeHint)); });
  for (int s = 0; s < 10; ++s) secondOf({kPosition});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(h.recorder.noticeLine.raised(Notice::missingTimeHint));
}

TEST_F(TimeSentenceTest, NoHintWhileZdaKeepsComingOrWithTimeRmc) {
  answers();
  h.receiver.line(kPosition);
  for (int s = 0; s < 40; ++s) secondOf({kGga, kPosition, s % 20 == 0 ? zdaAt("184500") : kGga});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.row(17), kCurrentFix);

  RecorderHarness rmc;
  rmc.recorder.timeSentence = TimeSentence::rmc;
  rmc.keys.type("1\rsurvey\rN\r\r");
  rmc.receiver.line(kPosition);
  for (int s = 0; s < 40; ++s) {
    rmc.receiver.then([&rmc] { rmc.time.advance(1'000'000); });
    rmc.receiver.lines({kGga, kPosition, rmcAt("184500")});
  }
  EXPECT_EQ(runPhases(rmc.recorder, ProgramPhase::recordingSetup), 0);
  EXPECT_EQ(rmc.row(17), kCurrentFix);
}

TEST_F(TimeSentenceTest, APauseIsNotTakenForAMissingZda) {
  answers();
  h.receiver.line(kPosition);
  secondOf({kPosition, zdaAt("184500")});
  // Paused for a minute: no line arrives meanwhile.
  h.receiver.then([this] {
    h.keys.press(keys::single(keys::kCtrlP));
    h.time.setSleepHook([this](int64_t) {
      if (h.time.totalSleptMicros() >= 60'000'000) {
        h.time.setSleepHook(nullptr);
        h.keys.press(keys::single(keys::kCtrlP));
      }
    });
  });
  secondOf({kPosition});
  for (int s = 0; s < 5; ++s) secondOf({kPosition, kGga});
  EXPECT_EQ(run(), 0);
  EXPECT_GE(h.time.totalSleptMicros(), 60'000'000);
  EXPECT_EQ(h.row(17), kCurrentFix);
}

}  // namespace
}  // namespace fixlog
