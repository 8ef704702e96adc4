#include "setup/recording_setup.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(AdjustSampleInterval, DoublesInModeZeroThenMakesEvenWholeNumbersOdd) {
  struct Case {
    float answer;
    float mode;
    float result;
  };
  const Case cases[] = {{15, 0, 29}, {15, 1, 15}, {10, 0, 19},   {10, 1, 9},  {7, 0, 13},
                        {7, 1, 7},   {1, 0, 1},   {2.5, 1, 2.5}, {-4, 1, -5}, {0.5, 0, 1}};
  for (const Case& c : cases) {
    RecorderState state;
    RecorderConfig config;
    state.answers.sampleInterval = c.answer;
    config.intervalMode = c.mode;
    adjustSampleInterval(state.answers, config);
    EXPECT_EQ(state.answers.sampleInterval, c.result) << c.answer << " mode " << c.mode;
  }
}

// A connection that cannot be made still shows where it was going; the
// settings line waits for the open. A link a rotation kept open is not
// opened again.
TEST(StatusScreen, TheUrlIsShownBeforeTheOpenFails) {
  RecorderHarness h;
  h.recorder.devices.com1 = "tcp://[::1]:4001";
  h.recorder.state.tag.fieldLength = 40;
  h.receiver.failOpens({"Device unavailable"});
  EXPECT_THROW(showStatusScreen(h.recorder), OperationError);
  EXPECT_EQ(h.row(8), "FILE DATA:   (NMEA 0183 Standard)  COM1 = tcp://[::1]:4001");
  EXPECT_EQ(h.row(16), "");

  h.recorder.state.continuity.channelKeptOpen = true;
  h.receiver.failOpens({"Device unavailable"});  // an open now would fail again
  showStatusScreen(h.recorder);
  EXPECT_EQ(h.linkRow(), h.recorder.config.serialOpenText());
  EXPECT_EQ(h.row(16).substr(49), "Position auto  Time auto");
}

}  // namespace
}  // namespace fixlog
