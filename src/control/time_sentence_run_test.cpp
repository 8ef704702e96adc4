#include <gtest/gtest.h>

#include <algorithm>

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
    h.serial.then([this] { h.time.advance(1'000'000); });
    h.serial.lines(lines);
  }

  RecorderHarness h;
};

TEST_F(TimeSentenceTest, WithTimeRmcEveryFixIsARecordWithItsLocalTime) {
  h.recorder.timeSentence = TimeSentence::rmc;
  answers();
  h.serial.line(kPosition);  // the entry line
  for (const char* t : {"184501", "184502", "184503", "184504"}) {
    // A ZDA, were one sent, is just another sentence now.
    h.serial.lines({kGga, kPosition, rmcAt(t), zdaAt("000000")});
  }
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), kGroup + kGroup + "104502\r\n" + kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_EQ(h.clock.timeText(), "10:45:04");
}

TEST_F(TimeSentenceTest, WithTimeRmcCtrlZAfterAnRmcEndsAtOnce) {
  h.recorder.timeSentence = TimeSentence::rmc;
  answers();
  h.serial.lines({kPosition, kPosition});
  h.serial.withNextLine([this] { h.keys.press(keys::single(keys::kCtrlZ)); });
  h.serial.lines({rmcAt("184503"), kPosition, rmcAt("184504")});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), kGroup + "\r\n");
  EXPECT_FALSE(h.recorder.state.keys.terminateRequested);
}

TEST_F(TimeSentenceTest, HintAfterThirtySecondsOfSentencesWithoutZdaClearedByTheNextTimeRecord) {
  h.recorder.timeSentence = TimeSentence::zda;
  answers();
  h.serial.line(kPosition);
  for (int s = 0; s < 29; ++s) secondOf({kGga, kPosition, rmcAt("184500")});
  h.serial.then([this] { EXPECT_EQ(h.row(17), kCurrentFix); });
  secondOf({kGga});
  h.serial.then([this] {
    EXPECT_EQ(h.row(17), "No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG.DEV");
    EXPECT_EQ(h.cell(17, 1).foreground, 14);
  });
  secondOf({kPosition, zdaAt("184531"), kPosition, zdaAt("184532")});
  h.serial.then([this] { EXPECT_EQ(h.row(17), kCurrentFix); });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(noticeRaised(h.recorder, Notice::missingTimeHint));
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_EQ(
      std::count(events.begin(), events.end(),
                 "hint No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG.DEV"),
      1);
}

TEST_F(TimeSentenceTest, NoHintWhileZdaKeepsComingOrWithTimeRmc) {
  answers();
  h.serial.line(kPosition);
  for (int s = 0; s < 40; ++s) secondOf({kGga, kPosition, s % 20 == 0 ? zdaAt("184500") : kGga});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.row(17), kCurrentFix);

  RecorderHarness rmc;
  rmc.recorder.timeSentence = TimeSentence::rmc;
  rmc.keys.type("1\rsurvey\rN\r\r");
  rmc.serial.line(kPosition);
  for (int s = 0; s < 40; ++s) {
    rmc.serial.then([&rmc] { rmc.time.advance(1'000'000); });
    rmc.serial.lines({kGga, kPosition, rmcAt("184500")});
  }
  EXPECT_EQ(runPhases(rmc.recorder, ProgramPhase::recordingSetup), 0);
  EXPECT_EQ(rmc.row(17), kCurrentFix);
}

TEST_F(TimeSentenceTest, APauseIsNotTakenForAMissingZda) {
  answers();
  h.serial.line(kPosition);
  secondOf({kPosition, zdaAt("184500")});
  // Paused for a minute: no line arrives meanwhile.
  h.serial.then([this] {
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
