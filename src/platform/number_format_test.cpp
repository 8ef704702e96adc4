/*
 * Holds number formatting and parsing to exact results: masked text, plain number text, and text
 * read back into doubles. The larger tests loop over tables, and a mismatch in one row does not
 * stop the rows after it. Text is compared character for character, padding, sign and exponent
 * letter included, and parsed doubles are compared without a tolerance. The remaining tests cover
 * stored singles, the limit on digits read, and values that must raise OperationError.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// A row that stands for a single wraps its value in toSingle, because the stored value decides the
// text: 99.999996 is held as about 99.9999924 and so prints 99.99999, not 100.
struct MaskCase {
  double value;
  const char* mask;
  const char* expected;
};

// Values as the recorder holds them: single precision unless noted.
TEST(FormatMasked, PositionFieldsAndOverflowForms) {
  // For 1234567 under ##.#####, seven integer digits exceed the mask's two by five, so six digits
  // are kept (123457), one goes before the point and the exponent is 7 - 1 = 6. For 0.000006 no
  // digit is kept, but the dropped 6 rounds up to one unit, 0.00001.
  const MaskCase cases[] = {
      {toSingle(49 + 16.45 / 60), "##.#####", "49.27417"},
      {toSingle(123 + 11.12 / 60), "###.#####", "123.18533"},
      {toSingle(4916.45), "####.###", "4916.450"},
      // Eight digits of a single: the eighth comes from its exact stored value.
      {toSingle(12311.12), "#####.###", "12311.120"},
      {toSingle(12311.1237), "#####.###", "12311.124"},
      {9.5, "##.#####", " 9.50000"},
      {0.5, "##.#####", " 0.50000"},
      {0, "##.#####", " 0.00000"},
      {0, "#####.###", "    0.000"},
      {0, "####.###", "   0.000"},
      {toSingle(5 + 59.9999 / 60), "###.#####", "  6.00000"},
      {toSingle(59.99999), "####.###", "  60.000"},
      {toSingle(0.0005), "####.###", "   0.001"},
      {toSingle(0.0000006), "##.#####", " 0.00000"},
      {toSingle(0.000006), "##.#####", " 0.00001"},
      {toSingle(0.000004), "##.#####", " 0.00000"},
      {180, "##.#####", "%180.00000"},
      {toSingle(99.999999), "##.#####", "%100.00000"},
      {toSingle(9.999996), "##.#####", "10.00000"},
      {toSingle(99.999996), "##.#####", "99.99999"},
      {100, "##.#####", "%100.00000"},
      {1234567, "##.#####", "% 1.23457E+06"},
      {10000000000.0, "####.###", "% 100.000E+08"},
      {-5.5, "##.#####", "-5.50000"},
      {-49.25, "##.#####", "%-49.25000"},
      {-123.5, "###.#####", "%-123.50000"},
      {-1234567, "##.#####", "%-1.23457E+06"},
      // Four characters too wide still prints positionally, five goes exponential.
      {999999, "##.#####", "%999999.00000"},
      {9999999, "##.#####", "% 1.00000E+07"},
      // Rounding starts from the 16-digit form (49.27416500000000), not from
      // the exact value 49.27416499999999643...
      {49.274164999999996, "##.#####", "49.27417"},
      // Double-precision degrees and minutes keep every received digit.
      {17959.999, "#####.###", "17959.999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMasked(c.value, c.mask), c.expected) << c.value << " in " << c.mask;
  }
}

struct TextCase {
  double value;
  bool single;
  const char* expected;
};

TEST(NumberText, PlainAndExponentialForms) {
  // The power of ten of the last digit helps pick the form: .0000015 is 15 with power -7, within a
  // single's seven digits, while .00000015 needs -8 and turns exponential.
  const TextCase cases[] = {
      {4800, true, " 4800"},
      {15, true, " 15"},
      {-8, true, "-8"},
      {0, true, " 0"},
      {0.5, true, " .5"},
      {-0.25, true, "-.25"},
      {5.5, true, " 5.5"},
      {1234567, true, " 1234567"},
      {12345678, true, " 1.234568E+07"},
      {10000000, true, " 1E+07"},
      {0.001, true, " .001"},
      {0.0000015, true, " .0000015"},
      {0.00000015, true, " 1.5E-07"},
      {0.1, true, " .1"},
      {0.9, true, " .9"},
      {9999999, true, " 9999999"},
      {99999999, true, " 1E+08"},
      {1e20, true, " 1E+20"},
      {-1e-20, true, "-1E-20"},
      {16.45 / 60, false, " .2741666666666667"},
      {0.45 / 60, false, " 7.500000000000001D-03"},
      {12345678901234567.0, false, " 1.234567890123457D+16"},
      {4800, false, " 4800"},
      {0, false, " 0"},
      {1e100, false, " 1D+100"},
      {-2.5e-120, false, "-2.5D-120"},
  };
  for (const auto& c : cases) {
    // The argument's type picks the overload: a float gets seven digits and the letter E, a double
    // sixteen digits and D.
    std::string got = c.single ? numberText(toSingle(c.value)) : numberText(c.value);
    EXPECT_EQ(got, c.expected) << c.value << (c.single ? " single" : " double");
  }
}

TEST(NumberText, SingleShowsSevenDigitsOfTheStoredValue) {
  // 12311.12 is stored as 12311.1201171875: seven digits round it back.
  EXPECT_EQ(numberText(toSingle(12311.12)), " 12311.12");
  // 0.1 is stored as 0.100000001490116...; rounding to seven digits hides it.
  EXPECT_EQ(numberText(toSingle(0.1)), " .1");
  // Widened without rounding, the double shows the stored digits.
  EXPECT_EQ(numberText(static_cast<double>(toSingle(0.1))), " .1000000014901161");
}

struct ParseCase {
  const char* text;
  double expected;
};

TEST(ParseNumber, ReadsUpToTheFirstForeignCharacter) {
  // An exponent letter without digits counts as exponent zero, so "7Ex" is 7. "0E400" has no
  // significant digit and returns 0 before its exponent can overflow, and "1E-400" underflows to 0
  // without an error.
  const ParseCase cases[] = {
      {"-8", -8},
      {" 12 ", 12},
      {"12:30:00", 12},
      {"", 0},
      {"N", 0},
      {"-", 0},
      {".", 0},
      {"4916.4500,N", 4916.45},
      {"4800 baud", 4800},
      {"04800", 4800},
      {"1 2", 12},
      {"\t\r\n 4\t8\r0\n0", 4800},
      {"- 8", -8},
      {"+15", 15},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1.666666666666667D-06", 1.666666666666667e-06},
      {"2.5e3", 2500},
      {"2.5d-1", 0.25},
      {"2.5E +2", 250},
      {"7E", 7},
      {"7E+", 7},
      {"7Ex", 7},
      {"0E400", 0},
      {"1E-400", 0},
      {"000000000000000000000001", 1},
      {".000000000000000000000000000025", 2.5e-29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseNumber, UsesEighteenSignificantDigits) {
  // The 19th digit and beyond are ignored but still place the point.
  EXPECT_EQ(parseNumber("1234567890123456789999"), 1.23456789012345678e21);
  // Digits dropped after the point leave the scale at -18, whereas each integer digit dropped
  // above raises it by one, to 4 in all.
  EXPECT_EQ(parseNumber("0.1234567890123456789999"), 0.123456789012345678);
  // 2^53 + 1 is not a double: the nearest one is taken, not a truncation.
  EXPECT_EQ(parseNumber("9007199254740993"), 9007199254740992.0);
  // Halfway between ...994 and ...996, this goes up to the even neighbour, while ...993 went down
  // to ...992; the pair rules out rounding in one fixed direction.
  EXPECT_EQ(parseNumber("9007199254740995"), 9007199254740996.0);
}

TEST(ParseNumber, BeyondDoubleRangeIsOverflow) {
  // The last text keeps 18 digits and turns the other 383 into scale, so it overflows without any
  // exponent letter.
  const std::string texts[] = {"1E400", "-1D309", "2e308", "1" + std::string(400, '0')};
  for (const std::string& text : texts) {
    try {
      parseNumber(text);
      ADD_FAILURE() << text << " did not fail";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Overflow") << text;
    }
  }
  // The largest finite double must still be read, so the limit is not set too low.
  EXPECT_EQ(parseNumber("1.7976931348623157E308"), 1.7976931348623157e308);
}

TEST(NumberFormats, ValuesWithoutADecimalFormAreOverflow) {
  // 1E39 fits a double, so parsing succeeds; narrowing it to a single gives the infinity that the
  // formatters must refuse.
  float beyondSingle = toSingle(parseNumber("1E39"));
  EXPECT_THROW(numberText(beyondSingle), OperationError);
  EXPECT_THROW(formatMasked(beyondSingle, "##.#####"), OperationError);
  EXPECT_THROW(numberText(std::nan("")), OperationError);
}

}  // namespace
}  // namespace fixlog
