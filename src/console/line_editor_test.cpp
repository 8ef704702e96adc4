/*
 * Types key sequences into a LineEditor and checks the text, the cursor and the number of refused
 * keys, then checks the two answer rules on plain strings. The editing tests share one helper that
 * turns a readable list such as "abc", Left, "X" into single key texts and applies them in order.
 * Table rows get an editor of their own, so no insert mode or text carries over between them.
 * Tests that care about one exact outcome call apply() directly, since the helper reports refusals
 * only as a total.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace fixlog {
namespace {

using Outcome = LineEditor::Outcome;

const std::string kLeft = keys::extended(keys::kScanLeft);
const std::string kRight = keys::extended(keys::kScanRight);
const std::string kHome = keys::extended(keys::kScanHome);
const std::string kEnd = keys::extended(keys::kScanEnd);
const std::string kInsert = keys::extended(keys::kScanInsert);
const std::string kDelete = keys::extended(keys::kScanDelete);
const std::string kCtrlEnd = keys::extended(keys::kScanCtrlEnd);
const std::string kBackspace = keys::single(keys::kBackspace);
const std::string kTab = keys::single(keys::kTab);
const std::string kEscape = keys::single(keys::kEscape);
const std::string kCtrlR = keys::single(keys::kCtrlR);

// What an editor holds after a run of keys; `refused` counts the keys that would ring the bell.
struct Typed {
  std::string text;
  int cursor;
  int refused;
};

// Applies each key; a key of several printable characters stands for typing them.
Typed typeInto(LineEditor& editor, const std::vector<std::string>& keys) {
  int refused = 0;
  for (const std::string& key : keys) {
    // An extended key also has two characters, but its first is code 0, so it must be passed on
    // whole.
    bool isCharacters = key.size() > 1 && key[0] != '\0';
    std::vector<std::string> parts;
    if (isCharacters) {
      // apply() refuses a text of several characters, so "abc" has to become three calls.
      for (char c : key) parts.push_back(std::string(1, c));
    } else {
      parts.push_back(key);
    }
    for (const std::string& part : parts) {
      if (editor.apply(part) == Outcome::refused) ++refused;
    }
  }
  return {editor.text(), editor.cursor(), refused};
}

TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    Typed expected;
  };
  // In the row where tab overtypes, Home and "x" leave the cursor at 1, which is column 2. Tab
  // then types 8 - 1 % 8 = 7 spaces over "bcdefgh", so "ij" stays and the cursor ends at 8.
  const Case cases[] = {
      {"typing appends", {"abc"}, {"abc", 3, 0}},
      {"overtype replaces", {"abc", kLeft, kLeft, "X"}, {"aXc", 2, 0}},
      {"overtype at the end appends", {"ab", kLeft, "XY"}, {"aXY", 3, 0}},
      {"insert mode inserts", {"abc", kHome, kInsert, "XY"}, {"XYabc", 2, 0}},
      {"Ctrl+R switches insert mode too", {"abc", kHome, kCtrlR, "X"}, {"Xabc", 1, 0}},
      {"insert switched twice overtypes", {"abc", kHome, kInsert, kInsert, "X"}, {"Xbc", 1, 0}},
      {"backspace deletes left of the cursor", {"abc", kLeft, kBackspace}, {"ac", 1, 0}},
      {"backspace at the start is refused", {"ab", kHome, kBackspace}, {"ab", 0, 1}},
      {"delete removes the character under the cursor", {"abc", kHome, kDelete}, {"bc", 0, 0}},
      {"delete at the end is refused", {"abc", kDelete}, {"abc", 3, 1}},
      {"left at the start is refused", {kLeft}, {"", 0, 1}},
      {"right moves inside the answer", {"ab", kHome, kRight}, {"ab", 1, 0}},
      {"right at the end adds a space", {"ab", kRight, kRight}, {"ab  ", 4, 0}},
      {"home and end", {"abc", kHome, "X", kEnd, "d"}, {"Xbcd", 4, 0}},
      {"escape erases the answer", {"abc", kLeft, kEscape, "d"}, {"d", 1, 0}},
      {"Ctrl+End erases to the end", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, {"ab", 2, 0}},
      {"Ctrl+End at the end changes nothing", {"ab", kCtrlEnd}, {"ab", 2, 0}},
      {"tab spaces to column 9", {"a", kTab, "b"}, {"a       b", 9, 0}},
      {"tab at a tab stop moves a whole stop", {kTab}, {"        ", 8, 0}},
      {"tab overtypes inside the answer", {"abcdefghij", kHome, "x", kTab}, {"x       ij", 8, 0}},
      {"codes from 128 up are characters", {"\xf8\xc9"}, {"\xf8\xc9", 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at column 1 makes the screen column the cursor plus one, which keeps the tab rows
    // easy to count.
    LineEditor editor(1);
    Typed typed = typeInto(editor, c.keys);
    EXPECT_EQ(typed.text, c.expected.text);
    EXPECT_EQ(typed.cursor, c.expected.cursor);
    EXPECT_EQ(typed.refused, c.expected.refused);
  }
}

TEST(LineEditor, TabStopsCountFromTheAnswersScreenColumn) {
  LineEditor editor(27);  // the answer field of the first question
  // After "a" the cursor is on column 28, and 8 - 27 % 8 gives 5 spaces.
  typeInto(editor, {"a", kTab});
  EXPECT_EQ(editor.text(), "a     ");  // columns 27..32, the next stop is 33
  EXPECT_EQ(editor.cursor(), 6);

  LineEditor wrapped(75);
  typeInto(wrapped, {"ab", kTab});  // column 77: the stop after it is 81
  EXPECT_EQ(wrapped.text(), "ab    ");
}

TEST(LineEditor, KeysWithoutAMeaningAreRefusedAndChangeNothing) {
  // The last three are not keys at all: a lone code 0 without a scan code, an empty text, and two
  // characters that don't begin with code 0.
  const std::string keysWithoutMeaning[] = {
      keys::extended(keys::kScanF1),
      keys::extended(keys::kScanPageUp),
      keys::extended(keys::kScanUp),
      keys::single(1),  // Ctrl+A
      keys::single(keys::kCtrlP),
      keys::single(10),
      keys::single(keys::kCtrlZ),
      std::string(1, '\0'),
      "",
      "ab",
  };
  for (const std::string& key : keysWithoutMeaning) {
    // PrintToString shows control codes and the zero byte in readable form.
    SCOPED_TRACE(testing::PrintToString(key));
    LineEditor editor(1);
    // The cursor stands between the two characters, so a stray move, erase or overtype in either
    // direction would show.
    typeInto(editor, {"xy", kLeft});
    // The key goes straight to apply(), because typeInto would split "ab" into two valid
    // characters.
    EXPECT_EQ(editor.apply(key), Outcome::refused);
    EXPECT_EQ(editor.text(), "xy");
    EXPECT_EQ(editor.cursor(), 1);
  }
}

TEST(LineEditor, EnterFinishesAndCtrlCBreaks) {
  LineEditor editor(1);
  typeInto(editor, {"ab"});
  EXPECT_EQ(editor.apply(keys::single(keys::kEnter)), Outcome::finished);
  // Enter doesn't lock the editor: it still takes keys afterwards, and neither outcome touches the
  // text.
  EXPECT_EQ(editor.apply(keys::single(keys::kCtrlC)), Outcome::breakRequest);
  EXPECT_EQ(editor.text(), "ab");
}

TEST(LineEditor, AnswerHoldsAtMost255Characters) {
  LineEditor editor(1);
  std::string full(255, 'x');
  Typed typed = typeInto(editor, {full, "y"});
  EXPECT_EQ(typed.text, full);
  EXPECT_EQ(typed.refused, 1);  // the 256th character

  EXPECT_EQ(editor.apply(kRight), Outcome::refused);  // no room for the space
  // The first space of the tab already finds no room, so nothing is added.
  EXPECT_EQ(editor.apply(kTab), Outcome::refused);
  EXPECT_EQ(editor.apply(kHome), Outcome::applied);
  EXPECT_EQ(editor.apply("y"), Outcome::applied);  // overtyping needs no room
  EXPECT_EQ(editor.apply(kInsert), Outcome::applied);
  // In insert mode the same position needs room for one more character, so the key that overtyping
  // would accept is refused.
  EXPECT_EQ(editor.apply("z"), Outcome::refused);
  EXPECT_EQ(editor.text(), "y" + std::string(254, 'x'));

  // A tab stops where the room ends.
  LineEditor nearlyFull(1);
  typeInto(nearlyFull, {std::string(253, 'x')});
  // The cursor is at 253, which wraps to column 14, so the tab wants 3 spaces. Two fit, the third
  // is refused, and the two stay.
  EXPECT_EQ(nearlyFull.apply(kTab), Outcome::refused);
  EXPECT_EQ(nearlyFull.text(), std::string(253, 'x') + "  ");
}

TEST(LineEditor, StartsInOvertypeMode) {
  LineEditor editor(1);
  EXPECT_FALSE(editor.insertMode());
  editor.apply(kInsert);
  EXPECT_TRUE(editor.insertMode());
}

TEST(AnswerRules, TextItem) {
  struct Case {
    const char* answer;
    // No value means the answer must be typed again; an empty text is a valid item, as for a blank
    // answer.
    std::optional<std::string> item;
  };
  const Case cases[] = {
      {"survey", "survey"},
      {"  survey  ", "survey"},
      {"\t survey", "survey"},
      {"", ""},
      {"   ", ""},
      {"survey,day", std::nullopt},
      {"survey ,", std::nullopt},
      {",", std::nullopt},
      {"\"survey,day\"", "survey,day"},
      {"  \" padded \"  ", " padded "},
      {"\"open quote, to the end", "open quote, to the end"},
      {"\"ab\"c", std::nullopt},
      {"\"ab\",c", std::nullopt},
      {"a\"b", "a\"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(textAnswerItem(c.answer), c.item);
  }
}

TEST(AnswerRules, SingleNumber) {
  struct Case {
    const char* answer;
    bool single;
  };
  // An answer passes when the scan reaches its end, even without digits, as with "", "-" and ".".
  // "1.2.3" stops at the second point, "0x10" at the x and "--1" at the second sign. "1 2" passes
  // because blanks are removed first, which makes it 12.
  const Case cases[] = {
      {"", true},       {"15", true},    {" 12 ", true},   {"1 2", true},
      {"-8", true},     {"+.5", true},   {"1.5E+3", true}, {"1.666666666666667D-06", true},
      {"2e5", true},    {"-", true},     {".", true},      {"12abc", false},
      {"12:30", false}, {"1,2", false},  {"abc", false},   {"1.2.3", false},
      {"E5", false},    {"1E5x", false}, {"--1", false},   {"0x10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(isSingleNumber(c.answer), c.single);
  }
}

}  // namespace
}  // namespace fixlog
