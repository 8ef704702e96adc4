#include "recorder/notice_line.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(NoticeLine, ShowsTheRaisedNoticeThatRanksFirstAndUncoversTheNextWhenCleared) {
  RecorderHarness h;
  Console& console = h.console;
  console.locate(5, 7);
  console.setColor(3, 1);

  h.recorder.noticeLine.raise(Notice::currentFix, "GPS  8 sats  HDOP 1.0", {kLightGreen, kBlack});
  EXPECT_EQ(h.row(17), "GPS  8 sats  HDOP 1.0");
  EXPECT_EQ(h.cell(17, 1).foreground, kLightGreen);

  h.recorder.noticeLine.raise(Notice::noData, "No data from COM1 for 12 s");
  EXPECT_EQ(h.row(17), "No data from COM1 for 12 s");
  EXPECT_EQ(h.cell(17, 1).foreground, kYellow);
  // A notice that ranks lower changes what the row shows only once it is uncovered.
  h.recorder.noticeLine.raise(Notice::keptBackup, "SURVEY.000 kept as SURVEY.000.~1~");
  EXPECT_EQ(h.row(17), "No data from COM1 for 12 s");

  h.recorder.noticeLine.clear(Notice::noData);
  EXPECT_EQ(h.row(17), "SURVEY.000 kept as SURVEY.000.~1~");
  h.recorder.noticeLine.clear(Notice::keptBackup);
  // The shorter text covers all of the longer one.
  EXPECT_EQ(h.row(17), "GPS  8 sats  HDOP 1.0");
  h.recorder.noticeLine.clear(Notice::currentFix);
  EXPECT_EQ(h.row(17), "");

  // The step that was interrupted goes on where it was, in its colours.
  EXPECT_EQ(console.screen().row(), 5);
  EXPECT_EQ(console.screen().column(), 7);
  EXPECT_EQ(console.screen().foreground(), 3);
  EXPECT_EQ(console.screen().background(), 1);
}

// The caster's refusal is why an RTK receiver never turns fixed: it stays in
// sight while the quality gate waits for the fix, whichever came first.
TEST(NoticeLine, ARefusedCorrectionShowsOverTheWaitForTheFixItKeepsAway) {
  RecorderHarness h;
  h.recorder.noticeLine.raise(Notice::corrections,
                              "Corrections: mountpoint NOPE is not on this caster");
  h.recorder.noticeLine.raise(Notice::waitingForQuality, "Waiting for RTK fixed (now float)");
  EXPECT_EQ(h.row(17), "Corrections: mountpoint NOPE is not on this caster");
  h.recorder.noticeLine.clear(Notice::corrections);
  EXPECT_EQ(h.row(17), "Waiting for RTK fixed (now float)");
}

TEST(NoticeLine, ReceivedTextShowsAsGlyphsAndIsCutBeforeTheLastColumn) {
  RecorderHarness h;
  h.recorder.noticeLine.raise(Notice::deviceErrorCause,
                              std::string("tcp://a\x1b[2J") + std::string(90, 'x'));
  EXPECT_EQ(h.cell(17, 8).code, 27);  // the escape is a glyph, not a print rule
  EXPECT_EQ(h.row(17).size(), 79u);
  EXPECT_EQ(h.row(18), "");
}

TEST(NoticeLine, RedrawAfterAClearShowsTheNoticeAgain) {
  RecorderHarness h;
  h.recorder.noticeLine.raise(Notice::missingTimeHint, "No ZDA");
  h.console.clearScreen();
  EXPECT_EQ(h.row(17), "");
  h.recorder.noticeLine.redraw();
  EXPECT_EQ(h.row(17), "No ZDA");
}

}  // namespace
}  // namespace fixlog
