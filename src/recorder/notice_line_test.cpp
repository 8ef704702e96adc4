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

  raiseNotice(h.recorder, Notice::currentFix, "GPS  8 sats  HDOP 1.0", {kLightGreen, kBlack});
  EXPECT_EQ(h.row(17), "GPS  8 sats  HDOP 1.0");
  EXPECT_EQ(h.cell(17, 1).foreground, kLightGreen);

  raiseNotice(h.recorder, Notice::noData, "No data from COM1 for 12 s");
  EXPECT_EQ(h.row(17), "No data from COM1 for 12 s");
  EXPECT_EQ(h.cell(17, 1).foreground, kYellow);
  // A notice that ranks lower changes what the row shows only once it is uncovered.
  raiseNotice(h.recorder, Notice::keptBackup, "SURVEY.000 kept as SURVEY.000.~1~");
  EXPECT_EQ(h.row(17), "No data from COM1 for 12 s");

  clearNotice(h.recorder, Notice::noData);
  EXPECT_EQ(h.row(17), "SURVEY.000 kept as SURVEY.000.~1~");
  clearNotice(h.recorder, Notice::keptBackup);
  // The shorter text covers all of the longer one.
  EXPECT_EQ(h.row(17), "GPS  8 sats  HDOP 1.0");
  clearNotice(h.recorder, Notice::currentFix);
  EXPECT_EQ(h.row(17), "");

  // The step that was interrupted goes on where it was, in its colours.
  EXPECT_EQ(console.screen().row(), 5);
  EXPECT_EQ(console.screen().column(), 7);
  EXPECT_EQ(console.screen().foreground(), 3);
  EXPECT_EQ(console.screen().background(), 1);
}

TEST(NoticeLine, ReceivedTextShowsAsGlyphsAndIsCutBeforeTheLastColumn) {
  RecorderHarness h;
  raiseNotice(h.recorder, Notice::deviceErrorCause,
              std::string("tcp://a\x1b[2J") + std::string(90, 'x'));
  EXPECT_EQ(h.cell(17, 8).code, 27);  // the escape is a glyph, not a print rule
  EXPECT_EQ(h.row(17).size(), 79u);
  EXPECT_EQ(h.row(18), "");
}

TEST(NoticeLine, RedrawAfterAClearShowsTheNoticeAgain) {
  RecorderHarness h;
  raiseNotice(h.recorder, Notice::missingTimeHint, "No ZDA");
  h.console.clearScreen();
  EXPECT_EQ(h.row(17), "");
  redrawNotices(h.recorder);
  EXPECT_EQ(h.row(17), "No ZDA");
}

}  // namespace
}  // namespace fixlog
