/*
 * Pins that the numbered extension is kept and .csv follows it.
 */
#include "recorder/quality_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

TEST(QualityFile, SortsBesideItsDataFile) {
  EXPECT_EQ(qualityFileName("SURVEY.003"), "SURVEY.003.csv");
}

}  // namespace
}  // namespace fixlog
