#include "state/text_ops.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"

namespace fixlog::text {
namespace {

TEST(TextOps, PartsOfText) {
  EXPECT_EQ(left("$GPGLL,4823", 7), "$GPGLL,");
  EXPECT_EQ(left("ab", 5), "ab");
  EXPECT_EQ(right("SURVEY.000", 4), ".000");
  EXPECT_EQ(right("ab", 5), "ab");
  EXPECT_EQ(mid("184503.00", 3, 2), "45");
  EXPECT_EQ(mid("abc", 4), "");
  EXPECT_EQ(mid("abcdef", 2), "bcdef");
  EXPECT_EQ(upper("survey-1.dat\xe9"), "SURVEY-1.DAT\xe9");
}

// Text bound for a log line or the terminal: no byte of it may act there.
TEST(TextOps, ControlCodesEscapedAndCut) {
  EXPECT_EQ(withControlsEscaped("COM1 is /dev/ttyUSB0"), "COM1 is /dev/ttyUSB0");
  EXPECT_EQ(withControlsEscaped("a\x1b[2Jb\x7f\xc9"), "a\\x1b[2Jb\\x7f\xc9");
  EXPECT_EQ(withControlsEscaped(std::string("x\0y", 3)), "x\\x00y");
  EXPECT_EQ(withControlsEscaped("abcdef", 4), "abcd...");
  EXPECT_EQ(withControlsEscaped("ab\ncd", 4), "ab...");  // an escape is never cut in two
}

TEST(TextOps, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(csvField("BUOY 7"), "BUOY 7");
  EXPECT_EQ(csvField(""), "");
  EXPECT_EQ(csvField("BUOY, 7"), "\"BUOY, 7\"");
  EXPECT_EQ(csvField("the \"red\" one"), "\"the \"\"red\"\" one\"");
  EXPECT_EQ(csvField("a\rb"), "\"a\rb\"");
  EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
  // Appended in place, after what the row already holds.
  std::string row = "1,";
  appendCsvField(row, "a,b");
  row += ',';
  appendCsvField(row, "plain");
  EXPECT_EQ(row, "1,\"a,b\",plain");
}

TEST(TextOps, ImpossibleArgumentsAreIllegalFunctionCalls) {
  EXPECT_THROW(left("a", -1), OperationError);
  EXPECT_THROW(right("a", -1), OperationError);
  EXPECT_THROW(mid("abc", 0), OperationError);
  try {
    mid("abc", 0, 1);
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Illegal function call");
  }
}

}  // namespace
}  // namespace fixlog::text
