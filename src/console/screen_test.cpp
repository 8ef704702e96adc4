/*
 * Drives a Screen through its public calls and reads back the cursor, the row texts, the cell
 * colours, the streamed output and the changed columns. Rows and columns count from 1, and column
 * 81 is where the cursor rests after a character in column 80, before any wrap. Rows 1 to 24 form
 * the window that scrolls, while row 25 stays put. Each test, and each entry of a case table,
 * starts on a new Screen, so no state carries over. Tests about streaming, bells or change reports
 * attach a RecordingObserver first.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixlog {
namespace {

// Characters and new lines go into one string, so a test can check their order as well as their
// content. A glyph of code 10 and a new line both add '\n' and look the same there.
class RecordingObserver : public ScreenObserver {
 public:
  void streamCharacter(const Cell& cell) override {
    streamed.push_back(static_cast<char>(cell.code));
  }
  void streamNewLine() override { streamed.push_back('\n'); }
  void changed() override { ++changes; }
  void bell() override { ++bells; }

  std::string streamed;
  int changes = 0;
  int bells = 0;
};

// Fills a text with blanks to the full row width, since rowText returns all 80 columns; padded("")
// is a blank row. A text longer than 80 would be cut.
std::string padded(std::string text) {
  text.resize(Screen::kColumns, ' ');
  return text;
}

struct Position {
  int row;
  int column;
};

// A failure in here is reported at these lines and not at the caller's, so the table tests name
// their case with SCOPED_TRACE.
void expectCursor(const Screen& screen, Position expected) {
  EXPECT_EQ(screen.row(), expected.row);
  EXPECT_EQ(screen.column(), expected.column);
}

TEST(Screen, StartsBlankInLightGreyOnBlack) {
  Screen screen;
  expectCursor(screen, {1, 1});
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_TRUE(screen.streaming());
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 7, 0}));
}

TEST(Screen, TextThatDoesNotFitStartsANewLine) {
  Screen screen;
  screen.printItem(std::string(42, 'a'));
  expectCursor(screen, {1, 43});
  // 43 is more than 81 - 43 = 38.
  screen.printItem(std::string(43, 'b'));
  EXPECT_EQ(screen.rowText(1), padded(std::string(42, 'a')));
  EXPECT_EQ(screen.rowText(2), padded(std::string(43, 'b')));
  expectCursor(screen, {2, 44});
}

TEST(Screen, FitCheckCases) {
  struct Case {
    int startColumn;
    int length;
    Position end;
  };
  // For length 300 from column 2 the text first moves to row 2; rows 2 to 4 take 240 characters,
  // and the last 60 leave the cursor at column 61 of row 5.
  const Case cases[] = {
      {43, 38, {1, 81}},  // exactly the rest of the row fits
      {43, 39, {2, 40}},  // one more does not
      {1, 80, {1, 81}},   // a full row from column 1
      {1, 100, {2, 21}},  // column 1 never starts a new line; the text runs on
      {2, 300, {5, 61}},  // 256 and more never fits
      {81, 1, {2, 2}},    // after column 80 nothing fits
      {81, 0, {1, 81}},   // the empty text fits anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.startColumn) + ", length " +
                 std::to_string(c.length));
    Screen screen;
    screen.moveTo(1, c.startColumn);
    screen.printItem(std::string(c.length, 'x'));
    expectCursor(screen, c.end);
  }
}

TEST(Screen, GlyphItemsShowEveryCodeAndKeepTheFitRule) {
  Screen screen;
  RecordingObserver observer;
  screen.setObserver(&observer);
  screen.moveTo(3, 70);
  // The explicit length 13 keeps the zero code inside the text; without it the string would end
  // there.
  const std::string text("\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1f\x00\x01Z", 13);
  screen.printGlyphs(text);  // 13 codes do not fit in columns 70 to 80
  EXPECT_EQ(screen.rowText(4).substr(0, 13), text);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 14);
  EXPECT_EQ(observer.bells, 0);
  // The leading new line comes from the fit rule: 13 codes against the 11 columns left from column
  // 70.
  EXPECT_EQ(observer.streamed, "\n" + text);
  EXPECT_TRUE(screen.streaming());  // code 12 as a glyph clears nothing
}

TEST(Screen, UncheckedItemStillWrapsAfterColumn80) {
  Screen screen;
  screen.moveTo(1, 79);
  // With the fit check on, all three characters would move to row 2, because only 2 columns are
  // left from column 79.
  screen.printItem("abc", /*checkFit=*/false);
  EXPECT_EQ(screen.rowText(1).substr(78), "ab");
  EXPECT_EQ(screen.rowText(2), padded("c"));
  expectCursor(screen, {2, 2});
}

TEST(Screen, EightyCharactersAndANewLineLeaveNoEmptyRow) {
  Screen screen;
  screen.printItem(std::string(80, 'x'));
  // The wrap waits for the next character. If the cursor had already gone to row 2 here, the new
  // line below would leave that row empty.
  expectCursor(screen, {1, 81});
  screen.newLine();
  expectCursor(screen, {2, 1});
  screen.printItem("next");
  EXPECT_EQ(screen.rowText(1), std::string(80, 'x'));
  EXPECT_EQ(screen.rowText(2), padded("next"));
}

TEST(Screen, TimeTextWithCommaFromColumn27MovesToColumn43) {
  Screen screen;
  screen.moveTo(1, 1);
  screen.printItem(std::string(26, '-'));
  screen.printItem("12:34:56");
  // The dashes end at column 27 and the time at column 35, so the advance writes 8 blanks, in
  // columns 35 to 42, to reach the zone at 43.
  screen.zoneAdvance();
  EXPECT_EQ(screen.rowText(1).substr(26, 8), "12:34:56");
  EXPECT_EQ(screen.rowText(1).substr(34, 8), std::string(8, ' '));
  expectCursor(screen, {1, 43});
}

TEST(Screen, PrintZones) {
  struct Case {
    int column;
    Position end;
  };
  // Zones begin at columns 1, 15, 29, 43 and 57. A cursor already on a zone start goes on to the
  // next one, and from column 57 onwards the advance goes to the next row.
  const Case cases[] = {
      {1, {3, 15}},  {2, {3, 15}},  {14, {3, 15}}, {15, {3, 29}},
      {43, {3, 57}}, {50, {3, 57}}, {57, {4, 1}},  // 24 columns left, fewer than 14 + 14
      {58, {4, 1}},  {71, {4, 1}},  {81, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    Screen screen;
    screen.moveTo(3, c.column);
    screen.zoneAdvance();
    expectCursor(screen, c.end);
    EXPECT_EQ(screen.rowText(3), std::string(80, ' '));  // only blanks, if anything
  }
}

TEST(Screen, NewLineFromRow24ScrollsTheWindowButNotRow25) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.moveTo(row, 1);
    screen.printItem("row " + std::to_string(row));
  }
  // The colours change only after the rows are written, so the row blanked by the scroll can be
  // told from the older cells.
  screen.setColors(1, 2);
  screen.moveTo(24, 10);
  screen.newLine();
  expectCursor(screen, {24, 1});
  EXPECT_EQ(screen.rowText(1), padded("row 2"));
  EXPECT_EQ(screen.rowText(23), padded("row 24"));
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.cell(24, 1), (Cell{' ', 1, 2}));  // blanked in the current colours
  EXPECT_EQ(screen.rowText(25), padded("row 25"));

  // A text that runs past row 24 scrolls as it goes.
  screen.printItem(std::string(85, 'z'));
  // The first 80 characters fill row 24; the 81st scrolls them up to row 23 and the last 5 start
  // the new row 24. "row 24" has by then moved up twice, to row 22.
  EXPECT_EQ(screen.rowText(23), std::string(80, 'z'));
  EXPECT_EQ(screen.rowText(24), padded("zzzzz"));
  EXPECT_EQ(screen.rowText(22), padded("row 24"));
  EXPECT_EQ(screen.rowText(25), padded("row 25"));
}

TEST(Screen, NewLineOnRow25StaysOnRow25) {
  Screen screen;
  screen.moveTo(24, 1);
  screen.printItem("window");
  screen.moveTo(25, 1);
  // The last two characters overwrite columns 1 and 2 of the same row, which is why the cursor
  // ends at column 3 and the row still reads as 80 characters.
  screen.printItem(std::string(82, 'b'));
  // Row 25 is outside the window: the text wraps onto row 25 itself.
  EXPECT_EQ(screen.rowText(25), std::string(80, 'b'));
  EXPECT_EQ(screen.rowText(24), padded("window"));
  expectCursor(screen, {25, 3});
  screen.newLine();
  expectCursor(screen, {25, 1});
  EXPECT_EQ(screen.rowText(24), padded("window"));
}

TEST(Screen, TabCodeMovesToTheNextColumnOfForm8kPlus1) {
  struct Case {
    int column;
    Position end;
  };
  // From column 73 the next stop is 81, the place after the last column. From 81 the tab first
  // wraps to row 2 and then moves to column 9 there.
  const Case cases[] = {
      {1, {1, 9}}, {5, {1, 9}}, {9, {1, 17}}, {73, {1, 81}}, {80, {1, 81}}, {81, {2, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    Screen screen;
    screen.moveTo(1, c.column);
    screen.printItem("\t", /*checkFit=*/false);
    expectCursor(screen, c.end);
  }
}

TEST(Screen, CursorCodes) {
  struct Case {
    const char* name;
    Position start;
    char code;
    Position end;
  };
  // Moves stop at the edges of the window and do not wrap or scroll. Left from column 81 gives 79,
  // as if the cursor stood on column 80. Codes 10 and 13 both act as a full new line.
  const Case cases[] = {
      {"home", {12, 40}, 11, {1, 1}},
      {"right", {5, 10}, 28, {5, 11}},
      {"right at column 80", {5, 80}, 28, {5, 80}},
      {"left", {5, 10}, 29, {5, 9}},
      {"left at column 1", {5, 1}, 29, {5, 1}},
      {"left after column 80", {5, 81}, 29, {5, 79}},
      {"up", {5, 10}, 30, {4, 10}},
      {"up at row 1", {1, 10}, 30, {1, 10}},
      {"down", {5, 10}, 31, {6, 10}},
      {"down at row 24", {24, 10}, 31, {24, 10}},
      {"line feed", {5, 10}, 10, {6, 1}},
      {"carriage return", {5, 10}, 13, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.moveTo(c.start.row, c.start.column);
    screen.printItem(std::string(1, c.code), /*checkFit=*/false);
    expectCursor(screen, c.end);
    // Cursor codes write no cell, so all rows must still be blank.
    for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(screen.rowText(row), padded(""));
  }
}

TEST(Screen, CursorCodesSteerWhereTheNextCharacterGoes) {
  Screen screen;
  screen.moveTo(3, 3);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x1d"
  // directly before "b" would be read as one number. The path is a at (3,3), b at (3,2), c at
  // (2,3), d at (4,4) and e at (4,6).
  screen.printItem(
      "a\x1d\x1d"
      "b\x1e"
      "c\x1f\x1f"
      "d\x1c"
      "e");
  EXPECT_EQ(screen.rowText(2), padded("  c"));
  EXPECT_EQ(screen.rowText(3), padded(" ba"));
  EXPECT_EQ(screen.rowText(4), padded("   d e"));
}

TEST(Screen, FormFeedBlanksTheWindowAndHomes) {
  Screen screen;
  screen.moveTo(10, 5);
  screen.printItem("old");
  screen.moveTo(25, 1);
  screen.printItem("status");
  screen.setColors(0, 7);
  // Code 12 blanks rows 1 to 24 in the current colours and leaves row 25 alone, unlike clear(),
  // which fills all 25 rows. Both end streaming.
  screen.printItem(
      "\x0c"
      "new");
  EXPECT_EQ(screen.rowText(1), padded("new"));
  EXPECT_EQ(screen.rowText(10), padded(""));
  EXPECT_EQ(screen.cell(10, 5), (Cell{' ', 0, 7}));
  EXPECT_EQ(screen.rowText(25), padded("status"));
  expectCursor(screen, {1, 4});
  EXPECT_FALSE(screen.streaming());
}

TEST(Screen, OtherControlCodesShowAsGlyphs) {
  Screen screen;
  screen.printItem(std::string("\x01\x08\x1b\x06\x00", 5));
  EXPECT_EQ(screen.rowText(1).substr(0, 5), std::string("\x01\x08\x1b\x06\x00", 5));
  expectCursor(screen, {1, 6});
}

TEST(Screen, BellCodeRingsTheBellThroughTheHandler) {
  Screen screen;
  RecordingObserver observer;
  screen.setObserver(&observer);
  std::vector<std::string> events;
  screen.setBellHandler(
      [&] { events.push_back("handler, bells so far " + std::to_string(observer.bells)); });
  screen.printItem("a\x07z");
  EXPECT_EQ(observer.bells, 1);
  ASSERT_EQ(events.size(), 1u);
  // The handler runs before the observer's bell(), so it still sees a count of 0.
  EXPECT_EQ(events[0], "handler, bells so far 0");
  EXPECT_EQ(screen.rowText(1), padded("az"));  // the bell takes no cell
}

TEST(Screen, TabToAndSpaceOut) {
  struct Case {
    const char* name;
    int startColumn;
    bool isTab;
    int n;
    Position end;
  };
  // Both counts are taken modulo 80, so tab 90 acts as 10 and space out 85 as 5, but tab 80 stays
  // 80. A tab to a column behind the cursor goes to that column on the next row.
  const Case cases[] = {
      {"tab ahead", 1, true, 10, {1, 10}},
      {"tab to the cursor's column", 10, true, 10, {1, 10}},
      {"tab behind", 20, true, 10, {2, 10}},
      {"tab past 80 wraps the count", 1, true, 90, {1, 10}},
      {"tab to 80", 1, true, 80, {1, 80}},
      {"tab after column 80", 81, true, 5, {2, 5}},
      {"space out", 5, false, 3, {1, 8}},
      {"space out counts modulo 80", 1, false, 85, {1, 6}},
      {"space out runs onto the next row", 79, false, 3, {2, 2}},
      {"space out 80 is nothing", 7, false, 80, {1, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.moveTo(1, c.startColumn);
    if (c.isTab) {
      screen.tabTo(c.n);
    } else {
      screen.spaceOut(c.n);
    }
    expectCursor(screen, c.end);
  }
}

TEST(Screen, TabToWritesBlanksOverWhatWasThere) {
  Screen screen;
  screen.printItem(std::string(20, '#'));
  screen.moveTo(1, 3);
  screen.setColors(14, 1);
  screen.tabTo(6);
  // Only columns 3 to 5 are blanked; the target column 6 keeps its character and its old colours.
  EXPECT_EQ(screen.rowText(1), padded("##   " + std::string(15, '#')));
  EXPECT_EQ(screen.cell(1, 4), (Cell{' ', 14, 1}));
  EXPECT_EQ(screen.cell(1, 6), (Cell{'#', 7, 0}));
}

TEST(Screen, ClearFillsAllRowsInTheCurrentColours) {
  Screen screen;
  screen.moveTo(25, 1);
  screen.printItem("bottom");
  screen.setColors(30, 12);
  screen.clear();
  expectCursor(screen, {1, 1});
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      // ASSERT stops at the first wrong cell, so a failure does not print up to 2000 messages.
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 30, 12})) << row << "," << column;
    }
  }
}

TEST(Screen, WrittenCellsTakeTheCurrentColours) {
  Screen screen;
  screen.setColors(30, 12);  // blinking yellow on (light) red
  screen.printItem("A");
  // New colours apply to later writes only; the cell already written keeps its own.
  screen.setColors(7, 0);
  screen.printItem("B");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'A', 30, 12}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'B', 7, 0}));
}

TEST(Screen, StreamsUntilTheFirstClearThenReportsOncePerOperation) {
  Screen screen;
  RecordingObserver observer;
  screen.setObserver(&observer);

  screen.printItem("ab");
  screen.newLine();
  screen.moveTo(1, 79);
  screen.printItem("xyz", /*checkFit=*/false);
  // While streaming, moveTo leaves no trace in the output; the last "\n" is the wrap after column
  // 80.
  EXPECT_EQ(observer.streamed, "ab\nxy\nz");
  EXPECT_EQ(observer.changes, 0);

  screen.clear();
  EXPECT_FALSE(screen.streaming());
  EXPECT_EQ(observer.changes, 1);

  screen.printItem(std::string(200, 'q'));
  EXPECT_EQ(observer.changes, 2);
  screen.newLine();
  screen.moveTo(5, 5);
  screen.tabTo(40);
  screen.spaceOut(3);
  screen.zoneAdvance();
  // The five calls since the last check add one report each, moveTo included although it writes no
  // cell. The 200 characters above also counted once, though they cover three rows.
  EXPECT_EQ(observer.changes, 7);
  EXPECT_EQ(observer.streamed, "ab\nxy\nz");  // nothing streamed after the clear
}

TEST(Screen, KeepsTheChangedColumnsOfEachRowUntilTheyAreTaken) {
  Screen screen;
  // Nothing has been shown yet: everything counts as changed.
  for (const ChangedColumns& row : screen.changes()) EXPECT_EQ(row, (ChangedColumns{1, 80}));
  screen.clear();
  screen.takeChanges();
  for (const ChangedColumns& row : screen.changes()) EXPECT_TRUE(row.empty());

  screen.moveTo(1, 72);
  screen.setColors(14, 1);
  EXPECT_TRUE(screen.changes()[0].empty());  // the cursor and colours are no cells
  screen.printItem("10:00:00");
  screen.moveTo(10, 27);
  screen.printItem("48");
  screen.moveTo(10, 40);
  // A row keeps a single span from its first to its last changed column, so columns 27 to 28 and
  // 40 become 27 to 40, with the untouched ones between them.
  screen.printItem("W");
  screen.putCell(19, 5, 'x');
  screen.moveTo(5, 79);
  screen.printItem("abc", false);  // runs on into row 6
  // Entries are indexed by row minus 1. Those not set below keep their default value, which must
  // equal that of an untouched row.
  Screen::Changes expected{};
  expected[0] = {72, 79};
  expected[9] = {27, 40};
  expected[18] = {5, 5};
  expected[4] = {79, 80};
  expected[5] = {1, 1};
  EXPECT_EQ(screen.changes(), expected);

  screen.takeChanges();
  screen.moveTo(24, 1);
  screen.newLine();  // scrolls the window: rows 1-24, not row 25
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(screen.changes()[r - 1], (ChangedColumns{1, 80})) << r;
  EXPECT_TRUE(screen.changes()[24].empty());
}

}  // namespace
}  // namespace fixlog
