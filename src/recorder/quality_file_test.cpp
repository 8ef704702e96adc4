#include "recorder/quality_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

TEST(QualityFile, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(csvField("BUOY 7"), "BUOY 7");
  EXPECT_EQ(csvField(""), "");
  EXPECT_EQ(csvField("BUOY, 7"), "\"BUOY, 7\"");
  EXPECT_EQ(csvField("the \"red\" one"), "\"the \"\"red\"\" one\"");
  EXPECT_EQ(csvField("a\rb"), "\"a\rb\"");
  EXPECT_EQ(qualityFileName("SURVEY.003"), "SURVEY.003.csv");
}

}  // namespace
}  // namespace fixlog
