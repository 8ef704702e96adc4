#include "linux_backends/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <thread>

#include "console/cp437.h"
#include "testing/terminal_pty.h"
#include "testing/test_terminal.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

class TerminalScreenPty : public testing::TerminalPty {
 protected:
  // Reads what arrives until `done` holds, for at most a few seconds.
  template <typename Done>
  bool readUntil(testing::TestTerminal& term, Done done) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fds = {master_, POLLIN, 0};
      poll(&fds, 1, 20);
      term.feed(drain());
    }
    return true;
  }

  // Output bytes pass unchanged, as on a real terminal in use by a renderer.
  void makeOutputRaw() {
    termios mode;
    tcgetattr(slave_, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
  }
};

Frame sampleFrame(uint8_t base) {
  Frame frame;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      frame.at(r, c) = Cell{static_cast<uint8_t>(base + r * 3 + c),
                            static_cast<uint8_t>((base + r) % 16), static_cast<uint8_t>(c % 8)};
    }
  }
  frame.row = 23;
  frame.column = 1;
  return frame;
}

void expectGlyphs(const testing::TestTerminal& term, const Frame& frame, int rows, int columns) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      ASSERT_EQ(term.at(r, c).text, cp437::utf8(frame.at(r, c).code)) << r << "," << c;
    }
  }
}

TEST_F(TerminalScreenPty, StreamThenFramesReachTheTerminalInOrder) {
  makeOutputRaw();
  Frame model = sampleFrame(0);
  TerminalScreen screen([&model](Frame& f) { f = model; }, {slavePath_, true, 1000ms});
  ASSERT_TRUE(screen.drawing());
  screen.streamCharacter(Cell{'O', 7, 0});
  screen.streamCharacter(Cell{'K', 7, 0});
  screen.bell();
  screen.streamNewLine();
  testing::TestTerminal term;
  ASSERT_TRUE(readUntil(term, [&] { return term.row() == 2; }));
  EXPECT_EQ(term.rowText(1).substr(0, 2), "OK");
  EXPECT_EQ(term.bells(), 1);

  screen.changed();
  model.at(10, 27).code = 248;
  screen.changed();
  screen.bell();
  ASSERT_TRUE(readUntil(term, [&] { return term.bells() == 2; }));
  ASSERT_NO_FATAL_FAILURE(expectGlyphs(term, model, 25, 80));

  screen.finish();
  term.feed(drain());
  EXPECT_TRUE(term.autowrap());
  EXPECT_TRUE(term.cursorVisible());
  // Every row is in use: the shell goes on below them, one line scrolled.
  EXPECT_EQ(term.row(), 25);
  EXPECT_EQ(term.column(), 1);
  EXPECT_TRUE(term.faults().empty());
  EXPECT_EQ(term.scrolls(), 1);
}

TEST_F(TerminalScreenPty, AStalledTerminalDoesNotHoldUpTheProgram) {
  makeOutputRaw();
  Frame model = sampleFrame(0);
  TerminalScreen screen([&model](Frame& f) { f = model; }, {slavePath_, true, 100ms});
  // Each frame changes every cell: far more than the terminal can buffer,
  // and nobody reads it.
  constexpr int kFrames = 300;
  for (int i = 0; i < kFrames; ++i) {
    model = sampleFrame(static_cast<uint8_t>(i));
    screen.changed();
  }
  // Once the terminal reads again, it catches up with the latest frame
  // without being sent the ones in between.
  testing::TestTerminal term;
  size_t received = 0;
  auto shows = [&] {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (term.at(r, c).text != cp437::utf8(model.at(r, c).code)) return false;
      }
    }
    return true;
  };
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!shows() && std::chrono::steady_clock::now() < deadline) {
    pollfd fds = {master_, POLLIN, 0};
    poll(&fds, 1, 20);
    std::string bytes = drain();
    received += bytes.size();
    term.feed(bytes);
  }
  EXPECT_TRUE(shows());
  std::string oneFullFrame = Renderer(true).draw(model);
  EXPECT_LT(received, oneFullFrame.size() * kFrames / 4);
  EXPECT_TRUE(term.faults().empty());
}

// https://no-color.org: set and not empty, whatever its value.
TEST(TerminalScreenOptions, NoColorSetAndNotEmptyTurnsColoursOff) {
  const char* before = std::getenv("NO_COLOR");
  const std::string saved = before ? before : "";
  const struct {
    const char* value;  // nullptr: unset
    bool colours;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"yes", false}};
  for (const auto& c : cases) {
    if (c.value) {
      setenv("NO_COLOR", c.value, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    EXPECT_EQ(TerminalScreen::defaultOptions().colours, c.colours) << (c.value ? c.value : "unset");
  }
  if (before) {
    setenv("NO_COLOR", saved.c_str(), 1);
  } else {
    unsetenv("NO_COLOR");
  }
}

TEST_F(TerminalScreenPty, FinishGivesUpOnATerminalThatNeverReads) {
  makeOutputRaw();
  Frame model = sampleFrame(0);
  TerminalScreen screen([&model](Frame& f) { f = model; }, {slavePath_, true, 50ms});
  for (int i = 0; i < 50; ++i) {
    model = sampleFrame(static_cast<uint8_t>(i * 7));
    screen.changed();
  }
  screen.finish();  // returns although the terminal is full
  EXPECT_FALSE(screen.drawing());
  screen.finish();
  EXPECT_FALSE(screen.drawing());
}

TEST_F(TerminalScreenPty, ResizeRedrawsThePartThatFits) {
  makeOutputRaw();
  Frame model = sampleFrame(5);
  TerminalScreen screen([&model](Frame& f) { f = model; }, {slavePath_, true, 1000ms});
  screen.changed();
  testing::TestTerminal big;
  ASSERT_TRUE(
      readUntil(big, [&] { return big.at(25, 80).text == cp437::utf8(model.at(25, 80).code); }));

  winsize size{};
  size.ws_row = 20;
  size.ws_col = 60;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  testing::TestTerminal small(20, 60);
  screen.resized();
  ASSERT_TRUE(readUntil(small, [&] { return small.row() == 20 && small.cursorVisible(); }));
  expectGlyphs(small, model, 20, 60);
  EXPECT_EQ(small.scrolls(), 0);
  screen.finish();
  small.feed(drain());
  EXPECT_TRUE(small.faults().empty());
  // The shell goes on below the last row that fits.
  EXPECT_EQ(small.scrolls(), 1);
  EXPECT_EQ(small.row(), 20);
}

// A terminal that cannot be opened by its path (another user's, for one)
// is drawn on through the inherited descriptor, which keeps its flags.
TEST_F(TerminalScreenPty, AnUnopenablePathFallsBackToTheInheritedDescriptor) {
  makeOutputRaw();
  const int flags = fcntl(slave_, F_GETFL);
  ASSERT_EQ(flags & O_NONBLOCK, 0);
  Frame model = sampleFrame(3);
  TerminalScreen::Options options{"/nonexistent/tty", true, 1000ms};
  options.fallbackFd = slave_;
  TerminalScreen screen([&model](Frame& f) { f = model; }, options);
  ASSERT_TRUE(screen.drawing());
  screen.changed();
  testing::TestTerminal term;
  ASSERT_TRUE(
      readUntil(term, [&] { return term.at(25, 80).text == cp437::utf8(model.at(25, 80).code); }));
  expectGlyphs(term, model, 25, 80);
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags);
  screen.finish();
  EXPECT_NE(fcntl(slave_, F_GETFD), -1);  // not closed: it is not ours
}

// Blocking writes to a terminal nobody reads hold up only the writer's
// thread: the program goes on, and finish() still ends within its wait.
TEST_F(TerminalScreenPty, AStalledInheritedTerminalHoldsUpOnlyTheWriter) {
  makeOutputRaw();
  Frame model = sampleFrame(0);
  TerminalScreen::Options options{"", true, 100ms};
  options.fallbackFd = slave_;
  TerminalScreen screen([&model](Frame& f) { f = model; }, options);
  ASSERT_TRUE(screen.drawing());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) {
    model = sampleFrame(static_cast<uint8_t>(i));
    screen.changed();
    std::this_thread::sleep_for(1ms);
  }
  screen.finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(TerminalScreenPty, APassOfChangesGoesOutAsOneFrameOfTheChangedCells) {
  makeOutputRaw();
  Screen model;
  TerminalScreen screen([&model](Frame& f) { takeScreenChanges(model, f); },
                        {slavePath_, true, 1000ms, 100ms});
  model.setObserver(&screen);
  model.clear();
  model.moveTo(23, 1);
  testing::TestTerminal term;
  ASSERT_TRUE(readUntil(term, [&] { return term.row() == 23 && term.cursorVisible(); }));
  const size_t writesBefore = screen.writesMade();
  // Many small steps, as one pass makes them.
  model.moveTo(1, 72);
  model.printItem("10:45:03");
  model.newLine();
  model.moveTo(10, 27);
  for (const char* item : {"48", "\xf8", "23.517", "'", "N"}) model.printItem(item);
  model.moveTo(14, 27);
  model.printItem(std::string(40, ' '));
  model.moveTo(23, 1);
  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (term.rowText(10).substr(26, 2) != "48" && std::chrono::steady_clock::now() < deadline) {
    pollfd fds = {master_, POLLIN, 0};
    poll(&fds, 1, 20);
    std::string more = drain();
    bytes += more;
    term.feed(more);
  }
  std::this_thread::sleep_for(300ms);
  std::string late = drain();
  bytes += late;
  term.feed(late);
  EXPECT_EQ(screen.writesMade(), writesBefore + 1) << bytes;
  // The changed cells (the blanks were blank already) and three cursor moves.
  EXPECT_EQ(bytes,
            "\x1b[1;72H10:45:03\x1b[10;27H48\xc2\xb0"
            "23.517'N\x1b[23H");
  EXPECT_EQ(term.rowText(1).substr(71, 8), "10:45:03");
  EXPECT_EQ(term.row(), 23);

  // The cursor alone waits for the next change.
  model.moveTo(5, 5);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(drain(), "");
  EXPECT_EQ(screen.writesMade(), writesBefore + 1);
  model.printItem("x");
  ASSERT_TRUE(readUntil(term, [&] { return term.rowText(5).substr(4, 1) == "x"; }));
  EXPECT_EQ(screen.writesMade(), writesBefore + 2);
  EXPECT_EQ(term.row(), 5);
  EXPECT_EQ(term.column(), 6);
  screen.finish();
  term.feed(drain());
  EXPECT_TRUE(term.faults().empty());
}

TEST(TerminalScreen, DrawsNothingWithoutATerminal) {
  int calls = 0;
  TerminalScreen screen([&calls](Frame&) { ++calls; }, {"", true, 1000ms});
  EXPECT_FALSE(screen.drawing());
  screen.streamCharacter(Cell{});
  screen.changed();
  screen.bell();
  screen.resized();
  screen.finish();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace fixlog
