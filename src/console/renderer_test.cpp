#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "console/cp437.h"
#include "testing/test_terminal.h"

namespace fixlog {
namespace {

using testing::TestTerminal;

Frame blankFrame() {
  Frame frame;
  for (auto& row : frame.cells) row.fill(Cell{' ', 7, 0});
  return frame;
}

// Every code and a spread of colours, the bottom-right cell included.
Frame busyFrame() {
  Frame frame;
  int n = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c, ++n) {
      frame.at(r, c) = Cell{static_cast<uint8_t>(n % 256), static_cast<uint8_t>((n / 7) % 32),
                            static_cast<uint8_t>((n / 11) % 16)};
    }
  }
  frame.row = 12;
  frame.column = 34;
  return frame;
}

// What the terminal should show for a cell: its glyph in the mapped colours.
void expectShows(const TestTerminal& term, const Frame& frame, int rows = 25, int columns = 80) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = frame.at(r, c);
      const auto& g = term.at(r, c);
      int base = cell.foreground & 15;
      ASSERT_EQ(g.text, cp437::utf8(cell.code)) << r << "," << c;
      ASSERT_EQ(g.foreground, (base < 8 ? 30 : 90) + kAnsi[base & 7]) << r << "," << c;
      ASSERT_EQ(g.background, 40 + kAnsi[cell.background % 8]) << r << "," << c;
      ASSERT_EQ(g.blink, cell.foreground >= 16) << r << "," << c;
    }
  }
}

TEST(Renderer, PcColoursBecomeAnsiColours) {
  struct Case {
    int foreground, background;
    int sgrForeground, sgrBackground;
    bool blink;
  } cases[] = {
      {0, 0, 30, 40, false},   {1, 0, 34, 40, false},  {4, 0, 31, 40, false},
      {6, 0, 33, 40, false},   {7, 0, 37, 40, false},  {8, 0, 90, 40, false},
      {9, 0, 94, 40, false},   {11, 0, 96, 40, false}, {12, 0, 91, 40, false},
      {14, 0, 93, 40, false},  {15, 0, 97, 40, false}, {0, 7, 30, 47, false},
      {23, 0, 37, 40, true},   {30, 12, 93, 41, true}, {16, 9, 30, 44, true},
      {13, 14, 95, 43, false},
  };
  for (const auto& c : cases) {
    Renderer renderer(true);
    TestTerminal term;
    term.feed(renderer.streamCharacter(
        Cell{'X', static_cast<uint8_t>(c.foreground), static_cast<uint8_t>(c.background)}));
    const auto& g = term.at(1, 1);
    EXPECT_EQ(g.foreground, c.sgrForeground) << c.foreground << " on " << c.background;
    EXPECT_EQ(g.background, c.sgrBackground) << c.foreground << " on " << c.background;
    EXPECT_EQ(g.blink, c.blink) << c.foreground << " on " << c.background;
  }
}

TEST(Renderer, StreamsCharactersAndNewLinesSendingColoursOnlyWhenTheyChange) {
  Renderer renderer(true);
  std::string out;
  out += renderer.streamCharacter(Cell{'A', 7, 0});
  out += renderer.streamCharacter(Cell{'B', 7, 0});
  out += renderer.streamNewLine();
  out += renderer.streamCharacter(Cell{'C', 14, 0});
  out += renderer.streamCharacter(Cell{'D', 30, 0});
  out += renderer.streamCharacter(Cell{'E', 14, 0});
  out += renderer.bell();
  EXPECT_EQ(out, "\x1b[0;37;40mAB\r\n\x1b[93mC\x1b[5mD\x1b[25mE\a");
  EXPECT_FALSE(renderer.ownsScreen());
}

TEST(Renderer, ControlCodesInCellsAreDrawnAsGlyphsNeverSent) {
  Renderer renderer(true);
  std::string out;
  for (int code : {7, 8, 9, 10, 13, 27, 127, 155}) {
    out += renderer.streamCharacter(Cell{static_cast<uint8_t>(code), 7, 0});
  }
  EXPECT_EQ(out, "\x1b[0;37;40m\u2022\u25D8\u25CB\u25D9\u266A\u2190\u2302\u00A2");

  Frame frame = blankFrame();
  for (int c = 1; c <= 32; ++c) frame.at(1, c).code = static_cast<uint8_t>(c - 1);
  TestTerminal term;
  term.feed(renderer.draw(frame));
  EXPECT_TRUE(term.faults().empty());
  EXPECT_EQ(term.bells(), 0);
  expectShows(term, frame);
}

TEST(Renderer, FirstFrameClearsAndDrawsEverythingWithoutScrolling) {
  Renderer renderer(true);
  renderer.setSize(30, 100);
  TestTerminal term(30, 100);
  term.feed(renderer.streamCharacter(Cell{'$', 15, 1}));
  Frame frame = busyFrame();
  term.feed(renderer.draw(frame));
  EXPECT_TRUE(renderer.ownsScreen());
  EXPECT_TRUE(term.faults().empty()) << term.faults().front();
  EXPECT_EQ(term.scrolls(), 0);
  expectShows(term, frame);
  // What lay outside the 80x25 area is cleared in the terminal's own colours.
  EXPECT_EQ(term.at(26, 1).text, " ");
  EXPECT_EQ(term.at(1, 81).text, " ");
  EXPECT_EQ(term.at(30, 100).background, 49);
  EXPECT_EQ(term.row(), 12);
  EXPECT_EQ(term.column(), 34);
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_FALSE(term.autowrap());
}

TEST(Renderer, BottomRightCellOfAnExactTerminalDoesNotScroll) {
  Renderer renderer(true);
  renderer.setSize(25, 80);
  TestTerminal term(25, 80);
  Frame frame = blankFrame();
  frame.at(25, 80) = Cell{'Z', 14, 1};
  frame.row = 25;
  frame.column = 80;
  term.feed(renderer.draw(frame));
  frame.at(25, 79).code = 'Y';
  term.feed(renderer.draw(frame));
  EXPECT_EQ(term.scrolls(), 0);
  expectShows(term, frame);
}

TEST(Renderer, LaterFramesSendOnlyTheChangedCells) {
  Renderer renderer(true);
  Frame frame = blankFrame();
  frame.row = 23;
  frame.column = 1;
  renderer.draw(frame);

  EXPECT_EQ(renderer.draw(frame), "");

  // Two neighbouring cells: one cursor position, no colour change.
  frame.at(5, 10).code = 'A';
  frame.at(5, 11).code = 'B';
  EXPECT_EQ(renderer.draw(frame), "\x1b[5;10HAB\x1b[23H");

  // A gap on the same row moves forward; only the changed colours are sent.
  frame.at(5, 10) = Cell{'C', 14, 0};
  frame.at(5, 14) = Cell{'D', 14, 0};
  frame.row = 5;
  frame.column = 15;
  EXPECT_EQ(renderer.draw(frame), "\x1b[5;10H\x1b[93mC\x1b[3CD");

  // A short gap in the colours in use is sent again rather than stepped over;
  // a move within a column goes up or down.
  frame.at(5, 10) = Cell{'E', 14, 0};
  frame.at(5, 13) = Cell{'F', 14, 0};
  frame.at(5, 14) = Cell{'G', 7, 0};
  frame.at(5, 16) = Cell{'H', 7, 0};
  frame.row = 9;
  frame.column = 17;
  EXPECT_EQ(renderer.draw(frame), "\x1b[10GE\x1b[2CF\x1b[37mG H\x1b[4B");

  // The cursor alone.
  frame.row = 1;
  frame.column = 72;
  EXPECT_EQ(renderer.draw(frame), "\x1b[1;72H");
  frame.column = 1;
  EXPECT_EQ(renderer.draw(frame), "\r");
}

TEST(Renderer, ChangesFollowedOnATerminalReproduceEveryFrame) {
  Renderer renderer(true);
  TestTerminal term;
  Frame frame = busyFrame();
  term.feed(renderer.draw(frame));
  std::mt19937 random(20240607);
  for (int step = 0; step < 200; ++step) {
    int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      int r = 1 + static_cast<int>(random() % 25);
      int c = 1 + static_cast<int>(random() % 80);
      frame.at(r, c) =
          Cell{static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 32),
               static_cast<uint8_t>(random() % 16)};
    }
    frame.row = 1 + static_cast<int>(random() % 25);
    frame.column = 1 + static_cast<int>(random() % 81);
    term.feed(renderer.draw(frame));
    ASSERT_TRUE(term.faults().empty()) << term.faults().front();
    ASSERT_NO_FATAL_FAILURE(expectShows(term, frame));
    ASSERT_EQ(term.row(), frame.row);
    ASSERT_EQ(term.column(), std::min(frame.column, 80));
  }
  EXPECT_EQ(term.scrolls(), 0);
}

TEST(Renderer, SmallerTerminalShowsThePartThatFits) {
  Renderer renderer(true);
  renderer.setSize(20, 60);
  TestTerminal term(20, 60);
  Frame frame = busyFrame();
  frame.row = 23;
  frame.column = 70;
  term.feed(renderer.draw(frame));
  frame.at(24, 1).code = 'x';  // outside: nothing is sent for it
  frame.at(3, 61).code = 'y';
  EXPECT_EQ(renderer.draw(frame), "");
  frame.at(20, 60) = Cell{'z', 12, 4};
  term.feed(renderer.draw(frame));
  EXPECT_TRUE(term.faults().empty());
  EXPECT_EQ(term.scrolls(), 0);
  expectShows(term, frame, 20, 60);
  EXPECT_EQ(term.row(), 20);
  EXPECT_EQ(term.column(), 60);
}

TEST(Renderer, RedrawAllRepaintsAfterTheTerminalWasDisturbed) {
  Renderer renderer(true);
  TestTerminal term;
  Frame frame = busyFrame();
  term.feed(renderer.draw(frame));
  term.feed("\x1b[2J");  // as if the terminal lost its contents on a resize
  renderer.setSize(25, 80);
  renderer.redrawAll();
  term.feed(renderer.draw(frame));
  expectShows(term, frame);
}

TEST(Renderer, FinishLeavesTheTerminalToTheShell) {
  Renderer renderer(true);
  TestTerminal term;
  Frame frame = blankFrame();
  frame.at(23, 1) = Cell{'F', 30, 12};
  frame.row = 23;
  frame.column = 81;
  term.feed(renderer.draw(frame));
  EXPECT_FALSE(term.autowrap());
  term.feed(renderer.finish());
  // Below the last row in use, not on the model's cursor.
  EXPECT_EQ(term.row(), 24);
  EXPECT_EQ(term.column(), 1);
  EXPECT_EQ(term.scrolls(), 0);
  EXPECT_TRUE(term.autowrap());
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.pen().foreground, 39);
  EXPECT_EQ(term.pen().background, 49);
  EXPECT_FALSE(term.pen().blink);
  EXPECT_TRUE(term.faults().empty());
}

// The shell's prompt goes on the row under the last row that shows anything,
// whichever row the model's cursor is on; when that is the terminal's last
// row, the terminal scrolls one line so nothing is written over.
TEST(Renderer, FinishPutsTheShellBelowTheLastRowInUse) {
  const struct {
    int lastRow;  // 0: nothing drawn
    int cursorRow;
    int terminalRows;
    int shellRow;
    int scrolls;
  } cases[] = {
      {23, 2, 25, 24, 0}, {16, 23, 25, 17, 0}, {0, 5, 25, 1, 0},   {25, 1, 25, 25, 1},
      {24, 3, 25, 25, 0}, {22, 22, 22, 22, 1}, {23, 2, 30, 24, 0}, {25, 25, 40, 26, 0},
  };
  for (const auto& c : cases) {
    Renderer renderer(true);
    renderer.setSize(c.terminalRows, 80);
    TestTerminal term(c.terminalRows, 80);
    Frame frame = blankFrame();
    if (c.lastRow > 0) frame.at(c.lastRow, 40) = Cell{'x', 7, 0};
    frame.at(1, 1) = Cell{' ', 0, 7};  // a coloured blank is in use too
    frame.row = c.cursorRow;
    frame.column = 9;
    term.feed(renderer.draw(frame));
    term.feed(renderer.finish());
    EXPECT_EQ(term.row(), c.lastRow == 0 ? 2 : c.shellRow) << c.lastRow << " " << c.terminalRows;
    EXPECT_EQ(term.column(), 1) << c.lastRow;
    EXPECT_EQ(term.scrolls(), c.scrolls) << c.lastRow << " " << c.terminalRows;
  }
}

// NO_COLOR: no colour reaches the terminal, in a whole frame or in changes;
// a coloured background becomes reverse video and blinking stays.
TEST(Renderer, WithoutColoursOnlyReverseAndBlinkAreSent) {
  Renderer renderer(true, false);
  TestTerminal term;
  Frame frame = busyFrame();
  term.feed(renderer.draw(frame));
  Frame next = frame;
  next.forgetChanges();
  next.at(19, 1) = Cell{'T', 0, 7};
  next.at(19, 2) = Cell{'a', 7, 0};
  next.changed[18] = {1, 2};
  term.feed(renderer.draw(next));
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Cell& cell = next.at(r, c);
      const auto& shown = term.at(r, c);
      ASSERT_EQ(shown.text, cp437::utf8(cell.code)) << r << "," << c;
      ASSERT_EQ(shown.foreground, 39) << r << "," << c;
      ASSERT_EQ(shown.background, 49) << r << "," << c;
      ASSERT_EQ(shown.reverse, cell.background % 8 != 0) << r << "," << c;
      ASSERT_EQ(shown.blink, cell.foreground >= 16) << r << "," << c;
    }
  }
  EXPECT_TRUE(term.faults().empty());
}

TEST(Renderer, FinishAfterOnlyStreamingJustResetsColours) {
  Renderer renderer(true);
  EXPECT_EQ(renderer.finish(), "");
  renderer.streamCharacter(Cell{'a', 10, 0});
  EXPECT_EQ(renderer.finish(), "\x1b[0m");
}

TEST(Renderer, WithoutUtf8GlyphsBecomeOneByteStandIns) {
  Renderer renderer(false);
  Frame frame = blankFrame();
  const uint8_t box[] = {201, 205, 187, 186, 248, 7, 27, 200, 188};
  for (size_t i = 0; i < sizeof box; ++i) frame.at(9, 1 + static_cast<int>(i)).code = box[i];
  TestTerminal term;
  term.feed(renderer.draw(frame));
  EXPECT_EQ(term.rowText(9).substr(0, 9), "+-+|o*<++");
  EXPECT_TRUE(term.faults().empty());
  EXPECT_EQ(term.bells(), 0);
}

TEST(Renderer, LooksOnlyAtTheCellsAFrameMarksAsChanged) {
  Renderer renderer(true);
  Frame frame = blankFrame();
  frame.row = 23;
  frame.column = 1;
  renderer.draw(frame);

  // A cell changed without its mark is not looked at; a marked cell that
  // equals what is shown sends nothing.
  frame.forgetChanges();
  frame.at(3, 3).code = 'X';
  frame.at(7, 20).code = 'Y';
  frame.changed[6] = {10, 30};
  frame.changed[11] = {1, 80};
  EXPECT_EQ(renderer.draw(frame), "\x1b[7;20HY\x1b[23H");

  // Marks only, nothing different: not even a cursor move.
  frame.forgetChanges();
  frame.changed[6] = {1, 80};
  EXPECT_EQ(renderer.draw(frame), "");
}

TEST(Renderer, FramesTakenFromTheScreenSendWhatThePassChanged) {
  Screen screen;
  screen.clear();
  Renderer renderer(true);
  TestTerminal term;
  Frame frame;
  takeScreenChanges(screen, frame);
  term.feed(renderer.draw(frame));

  // One pass's worth of changes: the clock, a position, a cleared field.
  screen.moveTo(1, 72);
  screen.printItem("10:45:03");
  screen.moveTo(10, 27);
  screen.printItem(
      "48\xf8"
      "23.517'N");
  screen.moveTo(14, 27);
  screen.printItem(std::string(40, ' '));
  frame.forgetChanges();
  takeScreenChanges(screen, frame);
  const std::string first = renderer.draw(frame);
  term.feed(first);
  ASSERT_TRUE(term.faults().empty());
  EXPECT_EQ(term.rowText(1).substr(71, 8), "10:45:03");

  // The next second: one digit differs, so one cell and the cursor go out.
  screen.moveTo(1, 72);
  screen.printItem("10:45:04");
  screen.moveTo(14, 27);
  screen.printItem(std::string(40, ' '));
  frame.forgetChanges();
  takeScreenChanges(screen, frame);
  EXPECT_EQ(renderer.draw(frame), "\x1b[1;79H4\x1b[14;67H");
}

TEST(Renderer, ChangesGatheredIntoOneFrameHoldEveryMarkedCell) {
  Screen screen;
  screen.setColors(0, 7);
  screen.clear();  // the whole screen black on white
  Renderer renderer(true);
  TestTerminal term;
  Frame first;
  takeScreenChanges(screen, first);
  term.feed(renderer.draw(first));

  // Two changes far apart on one row, taken one after the other into a
  // frame made from nothing: the marks span the cells between them.
  Frame frame;
  frame.forgetChanges();
  screen.moveTo(19, 1);
  screen.printItem("BUOY 7");
  takeScreenChanges(screen, frame);
  screen.moveTo(19, 49);
  screen.printItem("->");
  takeScreenChanges(screen, frame);
  EXPECT_EQ(frame.changed[18], (ChangedColumns{1, 50}));
  term.feed(renderer.draw(frame));
  for (int c = 7; c <= 48; ++c) {
    ASSERT_EQ(term.at(19, c).background, 47) << c;
    ASSERT_EQ(term.at(19, c).foreground, 30) << c;
  }
  EXPECT_EQ(term.rowText(19).substr(0, 6), "BUOY 7");
}

}  // namespace
}  // namespace fixlog
