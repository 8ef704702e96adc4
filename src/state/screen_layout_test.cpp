#include "state/screen_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixlog {
namespace {

struct NamedPlace {
  std::string name;
  ScreenPlace place;
};

// What stands on the screen side by side once the status screen is drawn:
// the start-up questions and answers, the fixed texts and the value fields.
// Notices and the blanks that clear them are written over these on purpose
// and are not listed.
const std::vector<NamedPlace>& sideBySide() {
  static const std::vector<NamedPlace> places = {
      {"frequency question", kFrequencyQuestion},
      {"frequency answer", kFrequencyAnswer},
      {"seconds unit", kSecondsUnit},
      {"file name question", kFileNameQuestion},
      {"file name answer", kFileNameAnswer},
      {"degrees question", kDegreesQuestion},
      {"degrees answer", kDegreesAnswer},
      {"header question", kHeaderQuestion},
      {"header field", kHeaderField},
      {"date", kDate},
      {"clock", kClock},
      {"file data line", kFileDataLine},
      {"network source line", kNetworkSourceLine},
      {"sentences in use", kSentencesInUse},
      {"box top", kBoxTop},
      {"box bottom", kBoxBottom},
      {"position label", kPositionLabel},
      {"local time label", kLocalTimeLabel},
      {"tag message label", kTagMessageLabel},
      {"position field", kPositionField},
      {"local time field", kLocalTimeField},
      {"tag message field", kTagMessageField},
      {"tag prompt", kTagPrompt},
      {"tag field", kTagField},
      {"key help indent", kKeyHelpIndent},
      {"pause key help", kPauseKeyHelp},
      {"reopen key help", kReopenKeyHelp},
      {"terminate key help", kTerminateKeyHelp},
      {"program name line", kProgramNameLine},
  };
  return places;
}

// A text printed with a line end on row 24 scrolls the whole window up, so
// the layout keeps to rows 1 to 23.
TEST(ScreenLayoutTest, FieldsStayWithinTheRowsThatDoNotScroll) {
  for (const NamedPlace& p : sideBySide()) {
    SCOPED_TRACE(p.name);
    EXPECT_GE(p.place.row, 1);
    EXPECT_LE(p.place.row, 23);
    EXPECT_GE(p.place.column, 1);
    EXPECT_GT(p.place.width, 0);
    EXPECT_LE(lastColumn(p.place), 80);
  }
}

TEST(ScreenLayoutTest, NoTwoFieldsShareACell) {
  const std::vector<NamedPlace>& places = sideBySide();
  for (size_t i = 0; i < places.size(); ++i) {
    for (size_t j = i + 1; j < places.size(); ++j) {
      const ScreenPlace& a = places[i].place;
      const ScreenPlace& b = places[j].place;
      if (a.row != b.row) continue;
      EXPECT_TRUE(lastColumn(a) < b.column || lastColumn(b) < a.column)
          << places[i].name << " and " << places[j].name << " overlap on row " << a.row;
    }
  }
}

// The box sides stand in its first and last column on the rows between top
// and bottom; the labels and values must fit between them.
TEST(ScreenLayoutTest, LabelsAndValuesFitInsideTheBox) {
  EXPECT_EQ(kBoxTop.column, kBoxBottom.column);
  EXPECT_EQ(kBoxTop.width, kBoxBottom.width);
  for (const NamedPlace& p : std::vector<NamedPlace>{
           {"position label", kPositionLabel},
           {"local time label", kLocalTimeLabel},
           {"tag message label", kTagMessageLabel},
           {"position field", kPositionField},
           {"local time field", kLocalTimeField},
           {"tag message field", kTagMessageField},
       }) {
    SCOPED_TRACE(p.name);
    EXPECT_GT(p.place.row, kBoxTop.row);
    EXPECT_LT(p.place.row, kBoxBottom.row);
    EXPECT_GT(p.place.column, kBoxTop.column);
    EXPECT_LT(lastColumn(p.place), lastColumn(kBoxTop));
  }
}

// The notices of the tag row, and the blanks that clear them, never reach
// into the tag field, so they cannot wipe a message being typed.
TEST(ScreenLayoutTest, TagRowNoticesStayRightOfTheTagField) {
  for (const NamedPlace& p : std::vector<NamedPlace>{
           {"tagging notice", kTaggingNotice},
           {"tagging notice clearing", kTaggingNoticeClearing},
           {"paused notice", kPausedNotice},
           {"paused notice clearing", kPausedNoticeClearing},
       }) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.place.row, kTagField.row);
    EXPECT_GT(p.place.column, lastColumn(kTagField));
  }
}

}  // namespace
}  // namespace fixlog
