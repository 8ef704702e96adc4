/*
 * Checks readDataLine from two sides. Lines spelled out by hand fix what each shape of record must
 * give, including the number of problems reported, and which lines give no record. The last test
 * builds its lines with group, which imitates the recorder's number masks, and compares the
 * positions read with those it started from. A bad group or time inside a record adds a problem
 * but keeps the record.
 */
#include "data_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/number_format.h"

namespace fixlog::exporter {
namespace {

// A position group exactly as the recorder writes it, through its own masks.
std::string group(double latitude, double longitude, bool decimal) {
  // The mask gets the magnitude only and the sign goes in front afterwards, so blanks from the
  // mask fall between sign and digits, as in "- 5.20417".
  auto field = [&](double degrees, const char* ddMask, const char* dmMask) {
    const double magnitude = std::fabs(degrees);
    std::string text;
    if (decimal) {
      text = formatMasked(toSingle(magnitude), ddMask);
    } else {
      // A receiver sends whole thousandths of a minute.
      double whole = std::floor(magnitude);
      double minutes = std::round((magnitude - whole) * 60'000) / 1000;
      // Carry a full 60 minutes into the degrees: 9.999996 leaves 59999.76 thousandths, which
      // round to 60 minutes, so it is written as 1000.000. Without the carry it would be 960.000,
      // and the reader refuses minutes of 60.
      if (minutes >= 60) whole += 1, minutes = 0;
      text = formatMasked(whole * 100 + minutes, dmMask);
    }
    return (degrees < 0 ? "-" : "") + text;
  };
  // Both fields end in a blank, so a time can be appended directly.
  return field(latitude, "##.#####", "####.###") + " " +
         field(longitude, "###.#####", "#####.###") + " ";
}

// An empty time means the line should yield none; problems counts the complaints expected beside a
// record that is still returned.
struct LineCase {
  const char* shape;
  std::string line;
  std::vector<Position> positions;
  std::optional<TimeOfDay> time;
  std::string tag;
  size_t problems = 0;
};

// Every line the recorder writes, to the positions and times it stands for.
TEST(ReadDataLine, EveryShapeOfRecord) {
  // Degrees plus minutes / 60, to match the text: 23.517 / 60 is 0.39195, so 4823.517 and 48.39195
  // are the same latitude. For gulf, 12.25 / 60 is 0.2041666..., which five decimals cannot hold,
  // so its decimal case carries its own expected numbers.
  const Position victoria{48 + 23.517 / 60, -(123 + 27.864 / 60)};
  const Position sydney{-(33 + 52.104 / 60), 151 + 12.733 / 60};
  const Position gulf{-(5 + 12.25 / 60), -(8 + 36.5 / 60)};
  const LineCase cases[] = {
      {"plain, degrees and minutes", "4823.517 -12327.864 104503", {victoria}, {{10, 45, 3}}, ""},
      {"plain, decimal degrees",
       "48.39195 -123.46440 104503",
       {{48.39195, -123.4644}},
       {{10, 45, 3}},
       ""},
      {"south and east", "-3352.104 15112.733 175932", {sydney}, {{17, 59, 32}}, ""},
      {"sign before the mask's blanks", "- 512.250 -  836.500 120001", {gulf}, {{12, 0, 1}}, ""},
      {"same, decimal", "- 5.20417 -  8.60833 120001", {{-5.20417, -8.60833}}, {{12, 0, 1}}, ""},
      {"tagged", "4823.517 -12327.864 104503 BUOY 7", {victoria}, {{10, 45, 3}}, "BUOY 7"},
      {"several groups before one time",
       "4823.517 -12327.864 -3352.104 15112.733 104504",
       {victoria, sydney},
       {{10, 45, 4}},
       ""},
      {"groups in both forms",
       "4823.517 -12327.864 48.39195 -123.46440 104504",
       {victoria, {48.39195, -123.4644}},
       {{10, 45, 4}},
       ""},
      {"positions only, before a pause", "4823.517 -12327.864 ", {victoria}, std::nullopt, ""},
      {"positions only, blank lost", "4823.517 -12327.864", {victoria}, std::nullopt, ""},
      {"time only", "104503", {}, {{10, 45, 3}}, ""},
      {"time only, tagged", "104503 Tag 1", {}, {{10, 45, 3}}, "Tag 1"},
      {"first tagged record: HH:MM:SS",
       "4823.517 -12327.864 10:45:03 START",
       {victoria},
       {{10, 45, 3}},
       "START"},
      {"tag straight after the groups (first record after a rotation)",
       "4823.517 -12327.864 BUOY 7",
       {victoria},
       std::nullopt,
       "BUOY 7"},
      {"tag that looks like a time",
       "4823.517 -12327.864 104503 123456",
       {victoria},
       {{10, 45, 3}},
       "123456"},
      {"latitude too wide", "%180.00000 -123.46440 104503", {}, {{10, 45, 3}}, "", 1},
      {"too wide, exponential form", "% 1.23457E+06 -123.46440 104503", {}, {{10, 45, 3}}, "", 1},
      {"too wide among good groups",
       "4823.517 -12327.864 -%100.00000   8.60833 104504",
       {victoria},
       {{10, 45, 4}},
       "",
       1},
      {"no fix", "   0.000     0.000 104503", {}, {{10, 45, 3}}, "", 1},
      {"minutes of 60", "4860.000 -12327.864 104503", {}, {{10, 45, 3}}, "", 1},
      {"forms mixed in one group", "4823.517 -123.46440 104503", {}, {{10, 45, 3}}, "", 1},
      {"two decimals: neither form", "48.39 -123.46 104503", {}, {{10, 45, 3}}, "", 1},
      {"time out of range", "4823.517 -12327.864 256000", {victoria}, std::nullopt, "", 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.shape);
    const LineReading reading = readDataLine(c.line);
    ASSERT_TRUE(reading.record.has_value()) << c.line;
    const DataLine& record = *reading.record;
    // A failed ASSERT leaves the test, so the loop below cannot index past the positions read.
    ASSERT_EQ(record.positions.size(), c.positions.size()) << c.line;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      // 1e-9 degrees allows for arithmetic rounding only; one step of the last written digit is
      // about 1e-5.
      EXPECT_NEAR(record.positions[i].latitude, c.positions[i].latitude, 1e-9);
      EXPECT_NEAR(record.positions[i].longitude, c.positions[i].longitude, 1e-9);
    }
    EXPECT_EQ(record.time, c.time);
    EXPECT_EQ(record.tag, c.tag);
    EXPECT_EQ(reading.problems.size(), c.problems);
  }
}

TEST(ReadDataLine, LinesThatAreNoRecord) {
  // Near misses: a latitude without a longitude, five digits, a time without seconds, and a good
  // line spoiled by what stands before it.
  for (const char* line :
       {"Survey of the harbour", "4823.517", "10450", "10:45", "x 4823.517 -12327.864 104503"}) {
    const LineReading reading = readDataLine(line);
    EXPECT_FALSE(reading.record.has_value()) << line;
    ASSERT_EQ(reading.problems.size(), 1u) << line;
    EXPECT_NE(reading.problems[0].find("not a record"), std::string::npos);
  }
}

// Whatever the recorder's masks make of a position, in either form, reads
// back to that position within the last digit written.
TEST(ReadDataLine, MaskedPositionsReadBack) {
  // Chosen for the edges of the masks: values below one degree, a negative of one unit in the last
  // decimal, three-digit longitudes, and 9.999996, which rounds up to 10.00000 and gains a digit.
  const Position positions[] = {{0.5, 0.25},        {-0.00001, 179.99999}, {89.99999, -179.5},
                                {-45.125, 8.60833}, {9.999996, -99.99999}, {1.5, 100.75}};
  for (const Position& p : positions) {
    for (bool decimal : {true, false}) {
      const std::string line = group(p.latitude, p.longitude, decimal) + "235959";
      SCOPED_TRACE(line);
      const LineReading reading = readDataLine(line);
      ASSERT_TRUE(reading.record.has_value());
      ASSERT_EQ(reading.record->positions.size(), 1u);
      // The last digit written; near 180 a single's own step of 1.5e-5 degrees.
      const double tolerance = decimal ? 2e-5 : 0.0005 / 60 + 1e-12;
      // In the minutes form the error is at most half of 0.001 minute, 0.0005 / 60 or about 8.3e-6
      // degrees.
      EXPECT_NEAR(reading.record->positions[0].latitude, p.latitude, tolerance);
      EXPECT_NEAR(reading.record->positions[0].longitude, p.longitude, tolerance);
      EXPECT_EQ(reading.record->time, (TimeOfDay{23, 59, 59}));
    }
  }
}

}  // namespace
}  // namespace fixlog::exporter
