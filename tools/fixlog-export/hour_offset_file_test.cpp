/*
 * Checks that hourOffsetOfConfig picks item 21, and what it makes of blank, non-numeric, oversized
 * and absent values.
 */
#include "hour_offset_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog::exporter {
namespace {

std::string config(const std::string& offset, int items = 22) {
  std::string bytes;
  for (int item = 1; item <= items; ++item) {
    bytes += (item == 21 ? offset : item % 2 ? "x" : "describing line") + std::string("\r\n");
  }
  return bytes;
}

TEST(HourOffsetOfConfig, ItemTwentyOneByTheRecordersRules) {
  EXPECT_EQ(hourOffsetOfConfig(config("-8")), -8);
  EXPECT_EQ(hourOffsetOfConfig(config("10")), 10);
  EXPECT_EQ(hourOffsetOfConfig(config("")), 0);
  EXPECT_EQ(hourOffsetOfConfig(config("east")), 0);
  EXPECT_EQ(hourOffsetOfConfig(config("5.5")), 5.5);
  // Nothing needs to follow item 21, but 20 items are too few.
  EXPECT_EQ(hourOffsetOfConfig(config("-8", 21)), -8);
  EXPECT_FALSE(hourOffsetOfConfig(config("-8", 20)).has_value());
  EXPECT_FALSE(hourOffsetOfConfig(config("1E400")).has_value());
}

}  // namespace
}  // namespace fixlog::exporter
