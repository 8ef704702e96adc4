/*
 * Drives a console with scripted keys, a fake clock and a fake tone sink, then checks the screen's
 * text, cursor and colours and the times of its bells. A question runs to its end inside one call,
 * so the tests queue the keys first, often with the answers to a repeated question in the same
 * queue. When the queue runs dry the question ends by a thrown ProgramEnd instead of hanging. Rows
 * and columns count from 1, but substr on a row's text counts from 0, so column 27 is index 26.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/keys.h"
#include "platform/number_format.h"
#include "state/operation_error.h"
#include "testing/fake_keys.h"
#include "testing/fake_time.h"
#include "testing/fake_tones.h"

namespace fixlog {
namespace {

// Keeps the fake clock's reading at each bell, so a test can check both how many bells rang and
// that none came too early. The other screen events are ignored. It holds a reference to the
// clock, which must outlive it.
class BellObserver : public ScreenObserver {
 public:
  explicit BellObserver(FakeTimeSource& time) : time_(time) {}
  void streamCharacter(const Cell&) override {}
  void streamNewLine() override {}
  void changed() override {}
  void bell() override { bellTimes.push_back(time_.monotonicMicros()); }

  std::vector<int64_t> bellTimes;

 private:
  FakeTimeSource& time_;
};

// A row's text comes back at full width, so expected text is filled with blanks to match. Text
// longer than a row would be cut without notice.
std::string padded(std::string text) {
  text.resize(Screen::kColumns, ' ');
  return text;
}

const std::string kEnter = keys::single(keys::kEnter);
const std::string kCtrlC = keys::single(keys::kCtrlC);
const std::string kLeft = keys::extended(keys::kScanLeft);
const std::string kHome = keys::extended(keys::kScanHome);
const std::string kDelete = keys::extended(keys::kScanDelete);

class ConsoleTest : public testing::Test {
 protected:
  // The body runs once all members exist, so it can attach the observer although that is declared
  // after the console.
  ConsoleTest() {
    console.screen().setObserver(&observer);
    console.clearScreen();
  }

  std::string row(int r) const { return console.screen().rowText(r); }
  void expectCursor(int r, int c) const {
    EXPECT_EQ(console.screen().row(), r);
    EXPECT_EQ(console.screen().column(), c);
  }
  int bells() const { return static_cast<int>(observer.bellTimes.size()); }

  // The order of these members matters: they are constructed from top to bottom, and the later
  // ones are given references to the earlier ones. The clock therefore comes first, and the
  // console follows its keys, interrupts and tones.
  FakeTimeSource time;
  FakeToneSink sink{time};
  Interrupts interrupts;
  FakeKeys keys;
  ToneScheduler tones{time, sink, interrupts};
  Console console{keys, tones, interrupts};
  BellObserver observer{time};
};

TEST_F(ConsoleTest, LocateAndColourRefuseValuesOutsideTheirRanges) {
  // Each bad value lies one step outside rows 1 to 25 or columns 1 to 80. The last two pairs leave
  // one value out, to show that the other is still checked.
  const std::vector<std::pair<std::optional<int>, std::optional<int>>> badPlaces = {
      {0, 1}, {26, 1}, {1, 0}, {1, 81}, {std::nullopt, 81}, {26, std::nullopt}};
  for (auto [r, c] : badPlaces) {
    try {
      console.locate(r, c);
      ADD_FAILURE() << "accepted " << r.value_or(-1) << "," << c.value_or(-1);
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Illegal function call");
    }
  }
  // The same pattern for foreground 0 to 31 and background 0 to 15.
  const std::vector<std::pair<std::optional<int>, std::optional<int>>> badColours = {
      {-1, 0}, {32, 0}, {7, -1}, {7, 16}, {std::nullopt, 16}, {32, std::nullopt}};
  for (auto [f, b] : badColours) {
    EXPECT_THROW(console.setColor(f, b), OperationError);
  }
  // Refused calls change nothing.
  expectCursor(1, 1);
  EXPECT_EQ(console.screen().foreground(), 7);
  EXPECT_EQ(console.screen().background(), 0);
}

TEST_F(ConsoleTest, LocateAndColourKeepWhatIsLeftOut) {
  // The last valid cell, row 25 and column 80, must be accepted. The next two calls each leave one
  // value out, so row 25 and then column 3 carry over.
  console.locate(25, 80);
  expectCursor(25, 80);
  console.locate(std::nullopt, 3);
  expectCursor(25, 3);
  console.locate(4, std::nullopt);
  expectCursor(4, 3);

  // Starts from the highest accepted pair. The next call changes only the foreground to 30 and the
  // one after only the background to 12, so the printed cell must have 30 on 12.
  console.setColor(31, 15);
  console.setColor(30, std::nullopt);
  console.setColor(std::nullopt, 12);
  console.print("A", PrintEnd::semicolon);
  EXPECT_EQ(console.screen().cell(4, 3), (Cell{'A', 30, 12}));
}

// A place of the layout moves the cursor and sets its colours; a place
// without colours of its own writes in those in force.
TEST_F(ConsoleTest, APlaceTakesItsCellAndItsColours) {
  console.place(ScreenPlace{16, 2, 10, kLightCyan, kBlue});
  console.print("A", PrintEnd::semicolon);
  // Only the background is given, so light cyan carries over from the first place. The third place
  // gives neither colour and keeps light cyan on black.
  console.place(ScreenPlace{3, 70, 0, std::nullopt, kBlack});
  console.print("B", PrintEnd::semicolon);
  console.place(ScreenPlace{5, 1, 0, std::nullopt, std::nullopt});
  console.print("C", PrintEnd::semicolon);
  EXPECT_EQ(console.screen().cell(16, 2), (Cell{'A', kLightCyan, kBlue}));
  EXPECT_EQ(console.screen().cell(3, 70), (Cell{'B', kLightCyan, kBlack}));
  EXPECT_EQ(console.screen().cell(5, 1), (Cell{'C', kLightCyan, kBlack}));
}

TEST_F(ConsoleTest, PrintSeparators) {
  console.print("ab", PrintEnd::semicolon);
  expectCursor(1, 3);
  // The text so far fills columns 1 to 4, and the comma then moves the cursor on to column 15. The
  // next text therefore starts 14 characters into the row.
  console.print("cd", PrintEnd::comma);
  expectCursor(1, 15);
  console.print("ef");
  expectCursor(2, 1);
  console.print("");  // only starts a new line
  expectCursor(3, 1);
  EXPECT_EQ(row(1), padded("abcd          ef"));
}

TEST_F(ConsoleTest, NumbersPrintWithSignPositionAndTrailingBlank) {
  console.locate(1, 26);
  // A blank in the sign position takes column 26, the digits 27 and 28, and the trailing blank 29.
  // The minus of the next number fills the sign position instead, and the bar makes its trailing
  // blank visible.
  console.printNumber(15);
  console.printNumber(-8, PrintEnd::semicolon);
  console.print("|", PrintEnd::semicolon);
  EXPECT_EQ(row(1).substr(25, 4), " 15 ");
  EXPECT_EQ(row(2), padded("-8 |"));
}

TEST_F(ConsoleTest, BellWaitsForTheSoundingTone) {
  tones.tone(800, 2);
  // The tone call returns while the tone still sounds, so its end is reckoned from now: 2 ticks at
  // 18.2 a second are about 109,890 microseconds. The checks below allow one microsecond for
  // rounding.
  int64_t toneEnd = time.monotonicMicros() + 2 * 1'000'000 / 18.2;
  console.bell();
  ASSERT_EQ(bells(), 1);
  EXPECT_GE(observer.bellTimes[0], toneEnd - 1);

  // Code 7 in printed text rings the same bell.
  tones.tone(500, 1);
  toneEnd = time.monotonicMicros() + 1'000'000 / 18.2;
  console.print("a\x07", PrintEnd::semicolon);
  ASSERT_EQ(bells(), 2);
  EXPECT_GE(observer.bellTimes[1], toneEnd - 1);
  // The bell code takes up no cell.
  EXPECT_EQ(row(1), padded("a"));
}

TEST_F(ConsoleTest, PollKeyHandsOutTypedKeysInOrderWithoutWaiting) {
  keys.press("a");
  keys.press(keys::extended(keys::kScanF1));
  keys.press(kCtrlC);
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.pollKey(), keys::extended(keys::kScanF1));
  EXPECT_EQ(console.pollKey(), kCtrlC);  // only the code, no break
  EXPECT_EQ(console.pollKey(), "");
}

TEST(ConsoleExitPrompt, DiscardsKeysTypedAheadAndWaitsForOne) {
  // Fails the test if the prompt starts to wait while typed-ahead keys are still queued, and
  // counts the waits. Its waitKey does return a key, so here the prompt ends by an answer and not
  // by the end of input.
  class PromptKeys : public KeySource {
   public:
    std::string pollKey() override {
      if (typedAhead.empty()) return "";
      std::string key = typedAhead.front();
      typedAhead.pop_front();
      return key;
    }
    std::string waitKey() override {
      EXPECT_TRUE(typedAhead.empty()) << "keys typed before the prompt must not answer it";
      ++waits;
      return "x";
    }
    std::string waitKeyFor(int64_t) override { return pollKey(); }
    bool keyWaiting() override { return !typedAhead.empty(); }
    std::deque<std::string> typedAhead{"a", "b"};
    int waits = 0;
  };
  FakeTimeSource time;
  FakeToneSink sink{time};
  Interrupts interrupts;
  PromptKeys keys;
  ToneScheduler tones(time, sink, interrupts);
  Console console(keys, tones, interrupts);
  console.clearScreen();
  // A break still pending when the prompt starts must be gone when it returns.
  interrupts.requestBreak();

  // Leaves the cursor in mid-row, so the prompt has to start a row of its own.
  console.print("abcd", PrintEnd::semicolon);
  console.exitPrompt();
  EXPECT_EQ(keys.waits, 1);
  EXPECT_FALSE(interrupts.breakRequested());
  EXPECT_EQ(console.screen().rowText(1), padded("abcd"));
  EXPECT_EQ(console.screen().rowText(2), padded("Hit any key to return to system"));
  EXPECT_EQ(console.screen().row(), 3);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST_F(ConsoleTest, ExitPromptEndsWhenNoKeyCanCome) {
  keys.type("zz");
  console.exitPrompt();
  EXPECT_EQ(keys.pending(), 0u);
  // The prompt moves down a row even from column 1, so on an empty screen it stands in row 2.
  EXPECT_EQ(row(2), padded("Hit any key to return to system"));
  expectCursor(3, 1);
}

// A break at the end of a run, wherever the cursor stands on a drawn screen,
// writes below it: the rows in use stay as they were and nothing scrolls.
TEST_F(ConsoleTest, TheEndOfARunWritesBelowTheRowsInUse) {
  // Each case gives the last row filled, the row the cursor is in when the break comes, and the
  // rows where the notice and the prompt must appear. With the notice in row 24 an ordinary line
  // end would scroll the rows above, so the prompt has to go to row 25.
  const struct {
    int lastRow, cursorRow, breakRow, promptRow;
  } cases[] = {
      {23, 2, 24, 25},  // after the clock's line end on a status screen
      {16, 10, 17, 18},
      {23, 24, 24, 25},  // already below, after recovery's row 23
      {6, 6, 6, 7},      // in the last row in use: at the cursor, as in a question
  };
  for (const auto& c : cases) {
    Console fresh{keys, tones, interrupts};  // *Break* shows once a run
    // Hides the fixture's row(), which reads the fixture's own console and not this one.
    auto row = [&fresh](int r) { return fresh.screen().rowText(r); };
    fresh.clearScreen();
    for (int r = 1; r <= c.lastRow; ++r) {
      fresh.locate(r, 1);
      fresh.print("row " + std::to_string(r), PrintEnd::semicolon);
    }
    // Colours unlike the default, so that the checks below can tell that a notice on a new row is
    // written in 7 on 0.
    fresh.setColor(30, 1);
    fresh.locate(c.cursorRow, 9);
    keys.type("x");
    fresh.breakNoticeBelowScreen();
    fresh.exitPrompt();
    // The notice moves to column 1 of a new row only if rows below the cursor are in use. With
    // rows filled to 23, a cursor in row 2 gives column 1, while one in row 24 stays at column 9.
    const int breakColumn = c.lastRow <= c.cursorRow ? 9 : 1;  // 9: at the cursor
    EXPECT_EQ(row(c.breakRow).substr(breakColumn - 1, 7), "*Break*") << c.lastRow;
    EXPECT_EQ(row(c.promptRow), padded("Hit any key to return to system")) << c.lastRow;
    for (int r = 1; r <= c.lastRow; ++r) {
      // Only the start is compared, because in the last case the notice shares row 6 with the
      // row's text.
      EXPECT_TRUE(row(r).starts_with("row " + std::to_string(r))) << r << ": " << row(r);
    }
    if (breakColumn == 1) {
      EXPECT_EQ(fresh.screen().cell(c.breakRow, 1).foreground, 7) << c.lastRow;
      EXPECT_EQ(fresh.screen().cell(c.breakRow, 1).background, 0) << c.lastRow;
    }
    fresh.breakNoticeBelowScreen();  // shown once only
    EXPECT_EQ(row(c.promptRow), padded("Hit any key to return to system")) << c.lastRow;
  }
}

TEST_F(ConsoleTest, NumberWithLettersIsAskedAgainBelowRedoFromStart) {
  keys.type("12abc\r7\r");
  // The leading 12 is not taken as the number: the whole answer is refused, and the second one
  // counts.
  EXPECT_EQ(console.askSingle(), 7);
  EXPECT_EQ(row(1), padded("12abc"));
  EXPECT_EQ(row(2), padded("Redo from start"));
  EXPECT_EQ(row(3), padded("7"));
  expectCursor(4, 1);
}

TEST_F(ConsoleTest, NumberAnswers) {
  struct Case {
    const char* typed;
    float value;
  };
  const Case cases[] = {{"15\r", 15}, {"\r", 0}, {"  \r", 0}, {" -2.5 \r", -2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    console.clearScreen();
    keys.type(c.typed);
    EXPECT_EQ(console.askSingle(), c.value);
    // Row 2 shows that the answer was taken at the first try, since a redo would have moved the
    // cursor further down.
    expectCursor(2, 1);
  }
}

TEST_F(ConsoleTest, OverflowIsReportedOnItsOwnLineBeforeRedo) {
  // 1E400 is beyond the range of both float and double. It must be refused, not returned as
  // infinity.
  keys.type("1E400\r5\r");
  EXPECT_EQ(console.askSingle(), 5);
  EXPECT_EQ(row(1), padded("1E400"));
  EXPECT_EQ(row(2), padded("Overflow"));
  EXPECT_EQ(row(3), padded("Redo from start"));
  EXPECT_EQ(row(4), padded("5"));
  expectCursor(5, 1);
}

TEST_F(ConsoleTest, TextWithACommaIsRefusedAndAcceptedInQuotes) {
  console.locate(2, 27);
  console.setColor(0, 7);
  // The quotes stay visible in the echo but are not part of the returned text. The repeated
  // question starts at column 1 of row 4, not at column 27 where the first one stood.
  keys.type("survey,day\r\"survey,day\"\r");
  EXPECT_EQ(console.askText(), "survey,day");
  EXPECT_EQ(row(2).substr(26, 10), "survey,day");
  EXPECT_EQ(row(3), padded("Redo from start"));
  EXPECT_EQ(console.screen().cell(3, 1), (Cell{'R', 0, 7}));  // in the question's colours
  EXPECT_EQ(row(4), padded("\"survey,day\""));
  expectCursor(5, 1);
}

TEST_F(ConsoleTest, TextAnswerDropsOuterBlanks) {
  keys.type("  survey  \r");
  EXPECT_EQ(console.askText(), "survey");
  EXPECT_EQ(row(1), padded("  survey"));
}

TEST_F(ConsoleTest, EchoIsInTheCurrentColoursAtTheCursor) {
  console.locate(1, 27);
  console.setColor(0, 7);
  keys.type("abc\r");
  EXPECT_EQ(console.askText(), "abc");
  EXPECT_EQ(console.screen().cell(1, 27), (Cell{'a', 0, 7}));
  EXPECT_EQ(console.screen().cell(1, 29), (Cell{'c', 0, 7}));
  // The cell after the answer keeps the colours of the cleared screen: only cells that were typed
  // into take the question's colours.
  EXPECT_EQ(console.screen().cell(1, 30), (Cell{' ', 7, 0}));
  expectCursor(2, 1);
}

TEST_F(ConsoleTest, EditedAnswerIsRedrawnInPlace) {
  console.locate(3, 1);
  console.print("old text under the answer", PrintEnd::semicolon);
  console.locate(3, 1);
  // Two Lefts put the cursor on c, Backspace removes b, and Delete removes c, which leaves "ad".
  // Four cells had been overtyped, so the two given back become blanks before "text".
  keys.type("abcd");
  keys.press(kLeft);
  keys.press(kLeft);
  keys.press(keys::single(keys::kBackspace));
  keys.press(kDelete);
  keys.press(kEnter);
  EXPECT_EQ(console.askText(), "ad");
  // Overtyped cells show the answer; cells the answer gave back are blanked.
  EXPECT_EQ(row(3), padded("ad  text under the answer"));
  EXPECT_EQ(bells(), 0);
}

TEST_F(ConsoleTest, EscapeErasesTheShownAnswer) {
  // The hex escape ends at z only because z is not a hex digit. A letter from a to f in its place
  // would be read as part of the code.
  keys.type("abc\x1bz\r");
  EXPECT_EQ(console.askText(), "z");
  EXPECT_EQ(row(1), padded("z"));
}

TEST_F(ConsoleTest, TabInAnAnswerSpacesToTheNextScreenStop) {
  console.locate(1, 27);
  // The a stands in column 27, so the Tab fills columns 28 to 32 with five blanks up to the stop
  // at 33. Stops counted from the start of the answer would give a different number.
  keys.type("a\tb\r");
  EXPECT_EQ(console.askText(), "a     b");
  EXPECT_EQ(row(1).substr(26, 7), "a     b");  // b in column 33
}

TEST_F(ConsoleTest, The256thCharacterRingsTheBell) {
  keys.type(std::string(256, 'x') + "\r");
  EXPECT_EQ(console.askText(), std::string(255, 'x'));
  EXPECT_EQ(bells(), 1);
  // The 255 characters kept fill three rows of 80 and 15 cells of row 4.
  EXPECT_EQ(row(3), std::string(80, 'x'));
  EXPECT_EQ(row(4), padded(std::string(15, 'x')));
  expectCursor(5, 1);
}

// A Tab that the length limit stops part-way has changed the answer before it
// is refused: the screen shows the answer as it now is.
TEST_F(ConsoleTest, ARefusedTabStillShowsWhatItChanged) {
  // The answer is at its full 255 characters, and five Lefts put the cursor on b, in column 11 of
  // row 4. The Tab needs six blanks to reach column 17: five replace "bcdef", the sixth is refused
  // with the bell, and the blanks at the end are then dropped from the returned text.
  keys.type(std::string(250, 'a') + "bcdef");
  for (int i = 0; i < 5; ++i) keys.press(kLeft);
  keys.type("\t\r");
  EXPECT_EQ(console.askText(), std::string(250, 'a'));
  EXPECT_EQ(bells(), 1);
  EXPECT_EQ(row(4), padded(std::string(10, 'a')));
}

TEST_F(ConsoleTest, KeysWithoutAMeaningRingTheBellAndShowNothing) {
  keys.type("a");
  keys.press(keys::extended(keys::kScanF1));
  keys.press(keys::single(1));
  keys.press(keys::single(keys::kBackspace));
  keys.press(keys::single(keys::kBackspace));  // nothing left to delete
  keys.type("b\r");
  EXPECT_EQ(console.askText(), "b");
  // F1, code 1 and the second Backspace ring; the first Backspace still had the a to delete.
  EXPECT_EQ(bells(), 3);
  EXPECT_EQ(row(1), padded("b"));
}

TEST_F(ConsoleTest, LongAnswerRunsOntoTheNextRow) {
  console.locate(1, 75);
  keys.type("abcdefghij\r");
  EXPECT_EQ(console.askText(), "abcdefghij");
  EXPECT_EQ(row(1).substr(74), "abcdef");
  EXPECT_EQ(row(2), padded("ghij"));
  expectCursor(3, 1);
}

TEST_F(ConsoleTest, AnswerOfExactlyOneRowLeavesNoEmptyRow) {
  // The 80th character must not move on to row 2 by itself in a way that Enter adds to, or the
  // cursor would end in row 3.
  keys.type(std::string(80, 'y') + "\r");
  EXPECT_EQ(console.askText(), std::string(80, 'y'));
  expectCursor(2, 1);
}

TEST_F(ConsoleTest, QuestionAfterColumn80StartsOnTheNextRow) {
  console.print(std::string(80, '-'), PrintEnd::semicolon);
  keys.type("q\r");
  EXPECT_EQ(console.askText(), "q");
  EXPECT_EQ(row(2), padded("q"));
  expectCursor(3, 1);
}

TEST_F(ConsoleTest, RedoOnRow24ScrollsTheWindowAndLeavesRow25) {
  console.locate(25, 1);
  console.print("bottom", PrintEnd::semicolon);
  console.locate(24, 1);
  // Three line ends scroll the window: after the refused answer, after the message and after the
  // accepted answer. The first answer thus moves from row 24 to row 21.
  keys.type("x,y\rok\r");
  EXPECT_EQ(console.askText(), "ok");
  // Enter after each answer scrolls once more.
  EXPECT_EQ(row(21), padded("x,y"));
  EXPECT_EQ(row(22), padded("Redo from start"));
  EXPECT_EQ(row(23), padded("ok"));
  EXPECT_EQ(row(24), padded(""));
  EXPECT_EQ(row(25), padded("bottom"));
  expectCursor(24, 1);
}

TEST_F(ConsoleTest, AnswerGrowingPastRow24ScrollsAsItIsTyped) {
  console.locate(23, 1);
  console.print("above", PrintEnd::semicolon);
  // Ten cells are left in the row, so the first b scrolls the window and Enter scrolls it again.
  // That takes "above" from row 23 to row 21.
  console.locate(24, 71);
  keys.type(std::string(10, 'a') + std::string(5, 'b'));
  keys.type("\r");
  EXPECT_EQ(console.askText(), std::string(10, 'a') + "bbbbb");
  EXPECT_EQ(row(21), padded("above"));
  EXPECT_EQ(row(22).substr(70), std::string(10, 'a'));
  EXPECT_EQ(row(23), padded("bbbbb"));
  expectCursor(24, 1);
}

TEST_F(ConsoleTest, CtrlCPrintsBreakAfterTheAnswerAndEndsTheQuestion) {
  keys.type("abc");
  // With the cursor back on the a, the notice must still go after the whole answer and not over
  // it.
  keys.press(kHome);
  keys.press(kCtrlC);
  try {
    console.askText();
    ADD_FAILURE() << "the question went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::breakRequest);
  }
  EXPECT_EQ(row(1), padded("abc*Break*"));
  expectCursor(1, 11);
  console.breakNotice();  // the break's handler asks again: shown once only
  EXPECT_EQ(row(1), padded("abc*Break*"));
}

TEST_F(ConsoleTest, BreakWhileTheQuestionWaitsPrintsBreakToo) {
  // Here the break comes as an exception out of the wait, not as a key code. The console must
  // still print the notice and let the exception go on to the caller.
  class BreakingKeys : public FakeKeys {
   public:
    std::string waitKey() override {
      if (pending() == 0) throw ProgramEnd{ProgramEnd::Kind::breakRequest};
      return FakeKeys::waitKey();
    }
  };
  BreakingKeys breakingKeys;
  Console other(breakingKeys, tones, interrupts);
  other.clearScreen();
  breakingKeys.type("12");
  EXPECT_THROW(other.askSingle(), ProgramEnd);
  EXPECT_EQ(other.screen().rowText(1), padded("12*Break*"));
}

TEST_F(ConsoleTest, EndOfInputEndsTheQuestionWithoutBreak) {
  // There is no Enter, so the queue runs out in mid-answer. That ends the question with a
  // different kind of ProgramEnd, and no notice is added to the row.
  keys.type("ab");
  try {
    console.askText();
    ADD_FAILURE() << "the question went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::inputEnded);
  }
  EXPECT_EQ(row(1), padded("ab"));
}

}  // namespace
}  // namespace fixlog
