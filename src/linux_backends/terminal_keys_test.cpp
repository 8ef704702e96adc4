#include "linux_backends/terminal_keys.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <future>

#include "console/keys.h"
#include "linux_backends/terminal_screen.h"
#include "testing/terminal_pty.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

class TerminalKeysPty : public testing::TerminalPty {
 protected:
  Interrupts interrupts_;
};

TEST_F(TerminalKeysPty, KeyboardIsRawWhileInUseAndRestoredAfter) {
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

// Without a screen Ctrl+C and Ctrl+\ are the terminal's signals, taken by it
// and never read as keys, while Ctrl+Z still reaches the program as a key.
TEST_F(TerminalKeysPty, WithoutAScreenTheBreakKeysSignalAndCtrlZStaysAKey) {
  TerminalKeys keys(interrupts_, slave_, true);
  keys.letBreakKeysSignal();
  termios mode;
  ASSERT_EQ(tcgetattr(slave_, &mode), 0);
  EXPECT_TRUE(mode.c_lflag & ISIG);
  EXPECT_TRUE(mode.c_lflag & NOFLSH);
  EXPECT_FALSE(mode.c_lflag & (ECHO | ICANON));
  type(
      "\x03"
      "a\x1c\x1a");
  EXPECT_EQ(keys.waitKey(), "a");
  EXPECT_EQ(keys.waitKey(), keys::single(keys::kCtrlZ));
  EXPECT_EQ(keys.pollKey(), "");
}

TEST_F(TerminalKeysPty, TypedKeysArriveDecodedInOrder) {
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

TEST_F(TerminalKeysPty, CtrlBackslashEndsTheProgramsWaitAtOnce) {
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
