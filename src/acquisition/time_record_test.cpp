#include "acquisition/time_record.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(TimeRecord, LocalHourCorrections) {
  struct Case {
    const char* body;
    const char* offset;
    const char* digits;
    const char* clock;
  };
  const Case cases[] = {
      {"184503.00,21,12,1995", "-8", "104503", "10:45:03"},
      {"075932.00", "10", "175932", "17:59:32"},
      {"233015.00", "5", "043015", "04:30:15"},    // 28 becomes 4
      {"020000.00", "-8", "180000", "18:00:00"},   // -6 becomes 18
      {"120000.00", "", "120000", "12:00:00"},     // empty offset: UTC
      {"120000.00", "abc", "120000", "12:00:00"},  // non-numeric offset: 0
      {"000000.00", "0", "000000", "00:00:00"},
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.state.sampling.firstTimeRecordDone = true;
    h.recorder.config.hourOffset = c.offset;
    recordTime(h.recorder, c.body);
    EXPECT_EQ(h.recorder.state.time.localTimeDigits, c.digits) << c.body << " " << c.offset;
    EXPECT_EQ(h.clock.timeText(), c.clock) << c.body << " " << c.offset;
  }
}

// Zones of half and quarter hours move the minutes too, across midnight
// either way; the clock is set to the same local time.
TEST(TimeRecord, FractionalOffsetsShiftTheMinutes) {
  struct Case {
    const char* utc;
    const char* offset;
    const char* digits;
  };
  const Case cases[] = {
      {"170004.00", "5.5", "223004"},  // India, the same day
      {"123456.00", "5.5", "180456"},
      {"200000.00", "5.5", "013000"},   // past midnight forward
      {"183015.00", "5.5", "000015"},   // onto midnight itself
      {"020000.00", "-3.5", "223000"},  // Newfoundland, back past midnight
      {"033000.00", "-3.5", "000000"},
      {"235959.00", "-3.5", "202959"},
      {"181500.00", "5.75", "000000"},  // Nepal, onto midnight
      {"120000.00", "5.75", "174500"},
      {"111500.00", "12.75", "000000"},  // the Chatham Islands
      {"235900.00", "12.75", "124400"},
      {"000000.00", "-9.5", "143000"},  // the Marquesas, back past midnight
      {"093000.00", "-9.5", "000000"},
      {"120000.00", "5.3", "171800"},   // any whole number of minutes
      {"120000.00", "-8.0", "040000"},  // whole hours as ever
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.state.sampling.firstTimeRecordDone = true;
    h.recorder.config.hourOffset = c.offset;
    recordTime(h.recorder, c.utc);
    const std::string digits = c.digits;
    EXPECT_EQ(h.recorder.state.time.localTimeDigits, digits) << c.utc << " " << c.offset;
    EXPECT_EQ(h.clock.timeText(),
              digits.substr(0, 2) + ":" + digits.substr(2, 2) + ":" + digits.substr(4, 2))
        << c.utc << " " << c.offset;
    EXPECT_EQ(localTimeText(std::string(c.utc).substr(0, 6), c.offset), digits);
  }
}

TEST(TimeRecord, RefusedTimesLeaveTheClockAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {",,,,,,", "0"},      // empty time field
      {"235960.00", "0"},   // leap second
      {"200000.00", "30"},  // hour 26 after the single correction
      {",,,,,,", "5.5"},    // no time, whatever the offset
      {"1845", "0"},        // too short to hold hhmmss
  };
  for (auto [body, offset] : cases) {
    RecorderHarness h;
    h.recorder.config.hourOffset = offset;
    std::string before = h.clock.timeText();
    EXPECT_THROW(recordTime(h.recorder, body), OperationError) << body;
    EXPECT_EQ(h.clock.timeText(), before) << body;
  }
}

TEST(TimeRecord, FirstRecordShowsTheDateAndKeepsTheColonForm) {
  RecorderHarness h;
  recordTime(h.recorder, "184503.00,21,12,1995,00,00");
  EXPECT_EQ(h.recorder.state.time.localTimeDigits, "10:45:03");
  EXPECT_EQ(h.row(1).substr(57, 10), "12-21-1995");
  showPlainTime(h.console, h.clock, h.recorder.state.sampling);
  EXPECT_TRUE(h.recorder.state.sampling.firstTimeRecordDone);
  EXPECT_EQ(h.row(1).substr(71, 8), "10:45:03");
  // From the second record on the time goes into the "Local time: " field.
  recordTime(h.recorder, "184510.00");
  showTaggedTime(h.console, h.recorder.state.sampling, h.recorder.state.time);
  EXPECT_EQ(h.row(12).substr(26, 8), "10:45:10");
  EXPECT_EQ(h.recorder.state.time.localTimeDigits, "104510");
}

TEST(TimeRecord, SettingTheClockPastMidnightKeepsTheDate) {
  RecorderHarness h;
  h.time.setLocal(1995, 12, 21, 23, 59, 0);
  h.recorder.config.hourOffset = "0";
  recordTime(h.recorder, "000500.00");
  EXPECT_EQ(h.clock.timeText(), "00:05:00");
  EXPECT_EQ(h.clock.dateText(), "12-21-1995");
}

TEST(TimeRecord, TheTimeFieldShowsControlBytesAsGlyphs) {
  RecorderHarness h;
  h.console.locate(1, 1);
  h.console.print("top", PrintEnd::semicolon);
  h.recorder.state.sampling.firstTimeRecordDone = true;  // the field on row 12
  h.recorder.state.time.hourText = "1\x0c";
  h.recorder.state.time.minuteText = "\n5";
  h.recorder.state.time.secondText = "0\x0b";
  showTaggedTime(h.console, h.recorder.state.sampling, h.recorder.state.time);
  EXPECT_EQ(h.row(12).substr(26, 8), "1\x0c:\n5:0\x0b");
  EXPECT_EQ(h.row(1), "top");
  EXPECT_EQ(h.console.screen().row(), 12);
}

}  // namespace
}  // namespace fixlog
