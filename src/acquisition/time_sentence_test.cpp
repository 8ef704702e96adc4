#include "acquisition/time_sentence.h"

#include <gtest/gtest.h>

namespace fixlog {
namespace {

TEST(TimeSentence, RmcBodyBecomesTheZdaBodyOfTheSameInstant) {
  const struct {
    const char* rmc;
    const char* zda;
  } cases[] = {
      {"184503.00,A,4823.517,N,12327.864,W,0.4,93.1,211295,,,A*6B", "184503.00,21,12,1995,,"},
      {"000001,A,,,,,,,010124,,", "000001,01,01,2024,,"},
      {"120000.000,A,,,,,,,311279", "120000.000,31,12,2079,,"},  // only 80-99 are 19yy
      {"120000.000,A,,,,,,,010180*00", "120000.000,01,01,1980,,"},
      // Before a fix: no time, no date; the time record refuses it as it does
      // the empty ZDA of a receiver that has not found the time.
      {",V,,,,,,,,,,N*53", ",,,,,"},
      {"", ",,,,,"},
      {"184503.00,A,,,,,,,2112", "184503.00,,,,,"},
  };
  for (const auto& c : cases) EXPECT_EQ(zdaBodyFromRmc(c.rmc), c.zda) << c.rmc;
}

}  // namespace
}  // namespace fixlog
