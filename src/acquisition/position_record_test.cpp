#include "acquisition/position_record.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// The position group a GLL body writes, in both output forms.
std::string groupFor(const std::string& body, bool decimal) {
  RecorderHarness h;
  h.recorder.state.answers.decimalDegrees = decimal ? "Y" : "N";
  h.recorder.state.naming.dataFileName = "T.000";
  h.recorder.dataFile.open();
  recordPosition(h.recorder, body);
  return h.files.contents("T.000");
}

TEST(PositionRecord, GroupsInBothForms) {
  struct Case {
    const char* body;
    const char* degreesMinutes;
    const char* decimal;
  };
  const Case cases[] = {
      {"4823.517,N,12327.864,W,184500,A", "4823.517 -12327.864 ", "48.39195 -123.46440 "},
      {"3352.104,S,15112.733,E", "-3352.104 15112.733 ", "-33.86840 151.21222 "},
      {"0512.250,S,00836.500,W", "- 512.250 -  836.500 ", "- 5.20417 -  8.60833 "},
      // Single precision puts the fifth decimal one below the exact value.
      {"0000.000,N,15100.006,E", "   0.000 15100.006 ", " 0.00000 151.00011 "},
      {"0000.000,N,12300.007,E", "   0.000 12300.007 ", " 0.00000 123.00011 "},
      // Longitudes from 164 degrees on keep every received digit.
      {"8959.999,N,17959.999,W", "8959.999 -17959.999 ", "89.99998 -179.99998 "},
      // Lower-case hemispheres give no sign.
      {"4823.517,s,12327.864,w", "4823.517 12327.864 ", "48.39195 123.46440 "},
      // No fix yet: empty fields read as 0.
      {",,,,,V,N", "   0.000     0.000 ", " 0.00000   0.00000 "},
      {"", "   0.000     0.000 ", " 0.00000   0.00000 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupFor(c.body, false), c.degreesMinutes) << c.body;
    EXPECT_EQ(groupFor(c.body, true), c.decimal) << c.body;
  }
}

// Other forms are read field by field: degrees are what stands before the last
// two digits ahead of the point, minutes the rest with every decimal received.
TEST(PositionRecord, FieldsOfOtherFormsGiveTheRightPlace) {
  struct Case {
    const char* body;
    const char* degreesMinutes;
    const char* decimal;
  };
  const Case cases[] = {
      {"4823.52,N,12327.86,W,", "4823.520 -12327.860 ", "48.39200 -123.46433 "},
      {"4823.5181,N,12327.8652,W,", "4823.518 -12327.865 ", "48.39197 -123.46442 "},
      {"4823.51734,N,12327.86412,W,184500.00,A,A*6B", "4823.517 -12327.864 ",
       "48.39196 -123.46440 "},
      // The mask rounds the minutes; the decimal value uses every decimal (single
      // precision puts the longitude's fifth decimal one below the exact value).
      {"3352.10472,S,15112.73351,E", "-3352.105 15112.734 ", "-33.86841 151.21222 "},
      {"4823.51734,s,12327.86412,w", "4823.517 12327.864 ", "48.39196 123.46440 "},
      // Degrees without their leading zeros.
      {"512.25,S,836.5,W", "- 512.250 -  836.500 ", "- 5.20417 -  8.60833 "},
      // Whole minutes, no point.
      {"4823,N,12327,W", "4823.000 -12327.000 ", "48.38334 -123.45000 "},
      // Missing or empty fields read as 0.
      {"4823.51734,N", "4823.517     0.000 ", "48.39196   0.00000 "},
      {",N,12327.86412,W", "   0.000 -12327.864 ", " 0.00000 -123.46440 "},
      // Fields that are not numbers, or beyond the number range, read as 0.
      {"abc,N,xyz,W", "   0.000 -    0.000 ", " 0.00000 -  0.00000 "},
      {"1E999,N,12327.864,W", "   0.000 -12327.864 ", " 0.00000 -123.46440 "},
      {"4823.517,S,-1E999,E", "-4823.517     0.000 ", "-48.39195   0.00000 "},
      {"1E3900.0,N,12327.864,W", "   0.000 -12327.864 ", " 0.00000 -123.46440 "},
      // Only the four fields (an older receiver): the checksum ends the letter.
      {"3751.65,S,14507.36,W*77", "-3751.650 -14507.360 ", "-37.86083 -145.12267 "},
      // Minutes that round up to 60 carry into the degrees.
      {"4859.9996,N,12359.9996,W", "4900.000 -12400.000 ", "48.99999 -123.99999 "},
      {"0059.9999,S,00059.99951,E", "- 100.000   100.000 ", "- 1.00000   0.99999 "},
      {"4859.9994,N,12359.9994,W", "4859.999 -12359.999 ", "48.99999 -123.99999 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupFor(c.body, false), c.degreesMinutes) << c.body;
    EXPECT_EQ(groupFor(c.body, true), c.decimal) << c.body;
  }
}

std::string shownFor(const std::string& body) {
  RecorderHarness h;
  h.recorder.state.answers.decimalDegrees = "N";
  h.recorder.state.naming.dataFileName = "T.000";
  h.recorder.dataFile.open();
  recordPosition(h.recorder, body);
  return h.row(10).substr(26);
}

TEST(PositionRecord, ScreenShowsTheMinutesAsReceived) {
  EXPECT_EQ(shownFor("4823.51734,N,12327.86412,W,"),
            "48\xf8"
            "23.51734'N   123\xf8"
            "27.86412'W");
  EXPECT_EQ(shownFor("512.25,s,836.5,W"),
            "5\xf8"
            "12.25's   8\xf8"
            "36.5'W");
  // A garbled field cannot run over the rows below.
  const std::string digits(300, '7');
  EXPECT_EQ(shownFor("4823." + digits + ",N," + digits + ",EAST"),
            "48\xf8"
            "23.7777777'N   777\xf8"
            "77'E");
}

TEST(PositionRecord, ScreenShowsDegreesAndMinutesWithTheDegreeSign) {
  RecorderHarness h;
  h.recorder.state.answers.decimalDegrees = "Y";
  h.recorder.state.naming.dataFileName = "T.000";
  h.recorder.dataFile.open();
  recordPosition(h.recorder, "3352.104,S,15112.733,E,");
  EXPECT_EQ(h.row(10).substr(26, 26),
            "33\xf8"
            "52.104'S   151\xf8"
            "12.733'E");
  EXPECT_EQ(h.cell(10, 27).foreground, 7);
  // The comma after the line moves on to the next print zone, at column 57.
  EXPECT_EQ(h.console.screen().column(), 57);
}

// A garbled sentence's control bytes are shown as their glyphs on row 10:
// no line end, clear or cursor move reaches the rest of the screen.
TEST(PositionRecord, ControlBytesFromTheReceiverShowAsGlyphs) {
  RecorderHarness h;
  h.recorder.state.answers.decimalDegrees = "N";
  h.recorder.state.naming.dataFileName = "T.000";
  h.recorder.dataFile.open();
  for (int r = 1; r <= 15; ++r) {
    h.console.locate(r, 1);
    h.console.print("row " + std::to_string(r), PrintEnd::semicolon);
  }
  recordPosition(h.recorder, std::string("4\n23.5\x0b") + "7,\x0c,1232\x1e.8\r4,\x1d");
  EXPECT_EQ(h.row(10).substr(26, 26),
            std::string("4\n\xf8") + "23.5\x0b" + "7'\x0c   123\xf8" + "2\x1e.8\r4'\x1d");
  for (int r = 1; r <= 15; ++r) {
    if (r != 10) {
      EXPECT_EQ(h.row(r), "row " + std::to_string(r)) << "row " << r;
    }
  }
  EXPECT_EQ(h.console.screen().row(), 10);
  EXPECT_EQ(h.console.screen().column(), 57);
}

}  // namespace
}  // namespace fixlog
