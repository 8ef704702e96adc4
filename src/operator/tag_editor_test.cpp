/*
 * Drives the tag field through pollKeyboard, so column movement, storage and drawing are checked
 * in the order used while recording. Keys are queued in the harness and polled one at a time, then
 * the tests compare the tag state with row 19 of the screen. A pending tag stops further key
 * reads, so tests that go on typing after Enter clear that flag themselves.
 */
#include "operator/tag_editor.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "operator/keyboard_commands.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

class TagEditorTest : public ::testing::Test {
 protected:
  TagEditorTest() {
    h.recorder.state.tag.fieldLength = 40;
    h.recorder.state.tag.slotsCreated = true;
  }
  // Each key goes through one keyboard poll, as while recording.
  void press(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) {
      h.keys.press(key);
      EXPECT_EQ(pollKeyboard(h.recorder), KeyPollOutcome::continueLoop);
    }
  }
  void typeText(const std::string& text) {
    for (char c : text) press({std::string(1, c)});
  }
  // Stops at 39 characters because typing never gets past column 39 when the field length is 40.
  std::string field() const { return h.row(19).substr(0, 39); }
  RecorderState& state() { return h.recorder.state; }

  RecorderHarness h;
};

const std::string kBack = keys::single(keys::kBackspace);
const std::string kEnter = keys::single(keys::kEnter);

TEST_F(TagEditorTest, TypedKeysBecomeTheMessageAndStayOnScreen) {
  typeText("ABC");
  press({kEnter});
  EXPECT_TRUE(state().tag.pending);
  EXPECT_EQ(state().tag.message, "ABC");
  EXPECT_EQ(state().tag.column, 0);
  EXPECT_EQ(h.row(19).substr(0, 3), "ABC");
  // The row text counts from 0 and cells count from 1, so offset 48 here is column 49 below.
  EXPECT_EQ(h.row(19).substr(48, 20), "-> Tagging record <-");
  EXPECT_EQ(h.cell(19, 49).foreground, 23);
  EXPECT_EQ(h.cell(19, 1).foreground, 0);
  EXPECT_EQ(h.cell(19, 1).background, 7);
}

TEST_F(TagEditorTest, BackspaceRules) {
  struct Case {
    std::vector<std::string> keys;
    std::string message;
  };
  const Case cases[] = {
      {{"A", "B", kBack, "C"}, "AC"},
      {{"A", "B", kBack, kBack}, "  "},  // two blanked slots: no automatic name
      {{kBack, "X"}, "X"},               // first key Backspace blanks column 1 and stays
      {{"A", kBack, kEnter}, " "},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps slots and column from carrying over.
    RecorderHarness fresh;
    fresh.recorder.state.tag.fieldLength = 40;
    for (const std::string& key : c.keys) {
      fresh.keys.press(key);
      pollKeyboard(fresh.recorder);
    }
    // The last case brings its own Enter; the others still need one to build the message.
    if (!fresh.recorder.state.tag.pending) {
      fresh.keys.press(kEnter);
      pollKeyboard(fresh.recorder);
    }
    EXPECT_EQ(fresh.recorder.state.tag.message, c.message) << c.keys.size();
  }
}

TEST_F(TagEditorTest, EnterAfterBackspaceStartsAgainAtColumnOne) {
  // Backspace leaves the column held for the next key; Enter must drop that hold, or Z would land
  // in column 0.
  press({"A", kBack, kEnter});
  state().tag.pending = false;  // the record took the tag
  press({"Z"});
  EXPECT_EQ(state().tag.column, 1);
  EXPECT_EQ(state().tag.slots[1], "Z");
}

TEST_F(TagEditorTest, ColumnThirtyNineIsReusedOnceReached) {
  std::string keys;
  for (int i = 0; i < 45; ++i) keys += static_cast<char>('a' + i % 26);
  typeText(keys);
  // Keys 0 to 38 fill columns 1 to 39, and the last six overwrite column 39 in turn, leaving
  // keys[44].
  EXPECT_EQ(state().tag.column, 39);
  EXPECT_EQ(field(), keys.substr(0, 38) + keys[44]);
  press({kBack});  // blanks column 38, leaves 39
  EXPECT_EQ(field(), keys.substr(0, 37) + " " + keys[44]);
  press({"#"});
  EXPECT_EQ(field().substr(37, 1), "#");
  press({kEnter});
  EXPECT_EQ(state().tag.message.size(), 39u);
}

TEST_F(TagEditorTest, ExtendedKeysTakeOneColumnAndTwoCharacters) {
  press({keys::extended(keys::kScanF1), "A"});
  press({kEnter});
  // The explicit length of 3 keeps the leading NUL, which would otherwise end the literal at once.
  EXPECT_EQ(state().tag.message, std::string("\0;A", 3));
  EXPECT_EQ(state().tag.slots[1], "");
}

TEST_F(TagEditorTest, AutomaticNamesCountOnAcrossTags) {
  for (const char* expected : {"Tag 1", "Tag 2", "Tag 3"}) {
    press({kEnter});
    EXPECT_EQ(state().tag.message, expected);
    // While the flag is set, the next Enter would not be read and the counter would stand still.
    state().tag.pending = false;
  }
}

}  // namespace
}  // namespace fixlog
