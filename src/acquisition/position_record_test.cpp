#include "acquisition/position_record.h"

#include <gtest/gtest.h>

#include "control/recorder_harness.h"

namespace fixlog {
namespace {

// The position group a GLL body writes, in both output forms.
std::string groupFor(const std::string& body, bool decimal) {
  RecorderHarness h;
  h.recorder.state.decimalDegrees = decimal ? "Y" : "N";
  h.recorder.dataFile = h.files.create("T.000");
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
      // Minutes to two decimals are cut at the wrong places; no error.
      {"4823.52,N,12327.86,W,", "4823.520  2327.860 ", "48.39200 232.13100 "},
      // No fix yet: empty fields read as 0.
      {",,,,,V,N", "   0.000     0.000 ", " 0.00000   0.00000 "},
      {"", "   0.000     0.000 ", " 0.00000   0.00000 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupFor(c.body, false), c.degreesMinutes) << c.body;
    EXPECT_EQ(groupFor(c.body, true), c.decimal) << c.body;
  }
}

TEST(PositionRecord, ScreenShowsDegreesAndMinutesWithTheDegreeSign) {
  RecorderHarness h;
  h.recorder.state.decimalDegrees = "Y";
  h.recorder.dataFile = h.files.create("T.000");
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
  h.recorder.state.decimalDegrees = "N";
  h.recorder.dataFile = h.files.create("T.000");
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
