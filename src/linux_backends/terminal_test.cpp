#include "linux_backends/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "console/cp437.h"
#include "console/keys.h"
#include "testing/test_terminal.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal pair: the program's side (slave) and the side a terminal
// emulator would hold (master).
class TerminalPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = ttyname(slave_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the terminal has been sent so far.
  std::string drain() {
    std::string all;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return all;
      all.append(buffer, static_cast<size_t>(n));
    }
  }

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

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  Interrupts interrupts_;
};

TEST_F(TerminalPtyTest, KeyboardIsRawWhileInUseAndRestoredAfter) {
  termios before;
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalKeys keys(interrupts_, slave_, true);
    EXPECT_TRUE(keys.isTerminal());
    termios raw;
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);

    // The restore for atexit and fatal signals puts the settings back too.
    restoreTerminal();
    termios restored;
    tcgetattr(slave_, &restored);
    EXPECT_EQ(restored.c_lflag, before.c_lflag);
    EXPECT_EQ(restored.c_iflag, before.c_iflag);
  }
  termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST_F(TerminalPtyTest, TypedKeysArriveDecodedInOrder) {
  TerminalKeys keys(interrupts_, slave_, true);
  EXPECT_EQ(keys.pollKey(), "");
  type("a\x1b[A\r\x7f\xc2\xb0\x10");
  EXPECT_EQ(keys.waitKey(), "a");
  EXPECT_EQ(keys.waitKey(), keys::extended(keys::kScanUp));
  EXPECT_EQ(keys.waitKey(), keys::single(keys::kEnter));  // CR stays CR
  EXPECT_EQ(keys.waitKey(), keys::single(keys::kBackspace));
  EXPECT_EQ(keys.waitKey(), "\xf8");
  EXPECT_EQ(keys.waitKey(), keys::single(keys::kCtrlP));
  // A lone ESC is the Esc key once nothing follows it.
  type("\x1b");
  EXPECT_EQ(keys.waitKey(), keys::single(keys::kEscape));
  EXPECT_EQ(keys.pollKey(), "");
}

TEST_F(TerminalPtyTest, CtrlBackslashEndsTheProgramsWaitAtOnce) {
  TerminalKeys keys(interrupts_, slave_, true);
  EventWait wait(interrupts_);
  wait.watch(keys);
  type("x\x1c");
  // The wait holds keys back (a tag is pending, say) but still reads them.
  try {
    wait.wait(-1, 60'000'000, false);
    FAIL() << "the wait went on after Ctrl+\\";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::breakRequest);
  }
  EXPECT_TRUE(interrupts_.breakRequested());
  EXPECT_EQ(keys.pollKey(), "x");
  try {
    keys.waitKey();
    FAIL() << "waitKey returned with a break pending";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::breakRequest);
  }
}

// The pause and the recovery wait block for a key with a time limit; a
// break or a stop ends such a wait at once, as it ends the untimed one.
TEST(TerminalKeys, ABreakOrAStopEndsASilentKeyWaitAtOnce) {
  using namespace std::chrono_literals;
  enum class Source { stop, breakRequest, typedCtrlBackslash };
  for (bool timed : {false, true}) {
    for (Source source : {Source::stop, Source::breakRequest, Source::typedCtrlBackslash}) {
      const bool isStop = source == Source::stop;
      const char* names[] = {"stop", "break", "typed Ctrl+\\"};
      SCOPED_TRACE(std::string(timed ? "timed " : "") + names[static_cast<int>(source)]);
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      Interrupts interrupts;
      {
        // The keyboard's reader thread ends with it, before its pipe is closed.
        TerminalKeys keys(interrupts, fds[0], true);
        auto waiter = std::async(std::launch::async, [&] {
          try {
            timed ? keys.waitKeyFor(600'000'000) : keys.waitKey();
          } catch (const ProgramEnd& end) {
            return end.kind;
          }
          return ProgramEnd::Kind::inputEnded;
        });
        EXPECT_EQ(waiter.wait_for(200ms), std::future_status::timeout);
        if (source == Source::typedCtrlBackslash) {
          // Read by the keyboard's own thread while the program waits on it.
          ASSERT_EQ(write(fds[1], "\x1c", 1), 1);
        } else {
          isStop ? interrupts.requestStop() : interrupts.requestBreak();
        }
        ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(waiter.get(), isStop ? ProgramEnd::Kind::stop : ProgramEnd::Kind::breakRequest);
      }
      close(fds[1]);
      close(fds[0]);
    }
  }
}

TEST(TerminalKeys, ATimedKeyWaitGivesTheKeyOrNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Interrupts interrupts;
  TerminalKeys keys(interrupts, fds[0], true);
  EXPECT_EQ(keys.waitKeyFor(20'000), "");
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_EQ(keys.waitKeyFor(5'000'000), "k");
  close(fds[1]);  // the end of input does not end a timed wait early
  EXPECT_EQ(keys.waitKeyFor(20'000), "");
  close(fds[0]);
}

TEST(TerminalKeys, RedirectedInputEndsTheWaitAtItsEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Interrupts interrupts;
  TerminalKeys keys(interrupts, fds[0], true);
  EXPECT_FALSE(keys.isTerminal());
  ASSERT_EQ(write(fds[1], "y\r", 2), 2);
  close(fds[1]);
  EXPECT_EQ(keys.waitKey(), "y");
  EXPECT_EQ(keys.waitKey(), "\r");
  try {
    keys.waitKey();
    FAIL() << "waitKey returned after the end of input";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::inputEnded);
  }
  close(fds[0]);
}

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

TEST_F(TerminalPtyTest, StreamThenFramesReachTheTerminalInOrder) {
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

TEST_F(TerminalPtyTest, AStalledTerminalDoesNotHoldUpTheProgram) {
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

TEST_F(TerminalPtyTest, FinishGivesUpOnATerminalThatNeverReads) {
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

TEST_F(TerminalPtyTest, ResizeRedrawsThePartThatFits) {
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
TEST_F(TerminalPtyTest, AnUnopenablePathFallsBackToTheInheritedDescriptor) {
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
TEST_F(TerminalPtyTest, AStalledInheritedTerminalHoldsUpOnlyTheWriter) {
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

TEST_F(TerminalPtyTest, APassOfChangesGoesOutAsOneFrameOfTheChangedCells) {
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

TEST(TerminalLocale, Utf8IsReadFromTheLocaleVariables) {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
    unsetenv(names[i]);
  }
  EXPECT_FALSE(localeIsUtf8());
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_TRUE(localeIsUtf8());
  setenv("LC_CTYPE", "de_DE.ISO-8859-1", 1);
  EXPECT_FALSE(localeIsUtf8());
  setenv("LC_ALL", "C.utf8", 1);
  EXPECT_TRUE(localeIsUtf8());
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace fixlog
