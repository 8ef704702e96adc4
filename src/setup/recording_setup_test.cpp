#include "setup/recording_setup.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fixlog
