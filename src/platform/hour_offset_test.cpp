/*
 * Checks the conversion against a table of texts with their expected minutes or nothing, then that
 * an overflowing number raises.
 */
#include "platform/hour_offset.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"

namespace fixlog {
namespace {

TEST(HourOffset, MinutesOfTheOffset) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"-8", -480},   {"5.5", 330},       {"-3.5", -210},         {"5.75", 345},
      {"12.75", 765}, {"-9.5", -570},     {"5.3", 318},           {"", 0},
      {"PST", 0},     {" 10 hours", 600}, {"5.01", std::nullopt}, {"0.001", std::nullopt},
  };
  // "0.001" gives 0.06 minutes, too far from 0 to pass as rounding, so nothing is expected.
  for (const auto& [text, minutes] : cases) EXPECT_EQ(hourOffsetMinutes(text), minutes) << text;
  EXPECT_THROW(hourOffsetMinutes("1E999"), OperationError);
}

}  // namespace
}  // namespace fixlog
