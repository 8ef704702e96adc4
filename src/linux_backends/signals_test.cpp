/*
 * Sends real signals to the test's own process and checks which request each becomes. The fixture
 * blocks the signals in the test's thread, so that the SignalThread takes them in sigwaitinfo.
 * That happens on another thread, so expected requests are awaited with eventually().
 */
#include "linux_backends/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "testing/eventually.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null new mask changes nothing and only reads the current one, which TearDown puts back.
    pthread_sigmask(SIG_SETMASK, nullptr, &saved_);
    blockProgramSignals();
  }
  void TearDown() override { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  sigset_t saved_;
};

TEST_F(SignalsTest, SignalsBecomeRequests) {
  Interrupts interrupts;
  std::atomic<int> resizes{0};
  SignalThread signals(interrupts, [&resizes] { ++resizes; });

  kill(getpid(), SIGWINCH);
  EXPECT_TRUE(eventually([&] { return resizes.load() == 1; }));
  EXPECT_FALSE(interrupts.breakRequested());
  EXPECT_FALSE(interrupts.stopRequested());

  // The break is tested before the stop, so that stopRequested() can still be shown false after
  // SIGINT.
  kill(getpid(), SIGINT);
  EXPECT_TRUE(eventually([&] { return interrupts.breakRequested(); }));
  EXPECT_FALSE(interrupts.stopRequested());

  kill(getpid(), SIGTERM);
  EXPECT_TRUE(eventually([&] { return interrupts.stopRequested(); }));
}

TEST_F(SignalsTest, QuitBreaksAndHangUpStops) {
  Interrupts breaks;
  {
    // The inner scope joins this thread before the next one starts, so SIGHUP cannot be taken by
    // the wrong one.
    SignalThread signals(breaks, nullptr);
    kill(getpid(), SIGQUIT);
    EXPECT_TRUE(eventually([&] { return breaks.breakRequested(); }));
  }
  Interrupts stops;
  SignalThread signals(stops, nullptr);
  kill(getpid(), SIGHUP);
  EXPECT_TRUE(eventually([&] { return stops.stopRequested(); }));
  EXPECT_FALSE(stops.breakRequested());
}

TEST_F(SignalsTest, AWriteToAClosedPipeFailsInsteadOfKilling) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
  // The pending SIGPIPE of this thread is taken away before the mask is restored.
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  timespec none = {0, 0};
  // The zero timeout makes this return at once even with nothing pending. A SIGPIPE left pending
  // would be delivered as soon as TearDown unblocked it.
  sigtimedwait(&pipeOnly, nullptr, &none);
}

// The wake-up that stops a thread which has barely started is taken by that
// thread, never as a request, and signals still reach the thread after it.
TEST_F(SignalsTest, StopsCleanlyRightAfterStarting) {
  Interrupts interrupts;
  std::atomic<int> resizes{0};
  for (int i = 0; i < 20; ++i) {
    // Destroyed at once: the destructor sets the stop flag before its SIGWINCH, and run() checks
    // that flag before acting on a signal, so no resize is counted.
    SignalThread signals(interrupts, [&resizes] { ++resizes; });
  }
  EXPECT_FALSE(interrupts.breakRequested());
  EXPECT_FALSE(interrupts.stopRequested());
  EXPECT_EQ(resizes.load(), 0);
  SignalThread signals(interrupts, nullptr);
  kill(getpid(), SIGTERM);
  EXPECT_TRUE(eventually([&] { return interrupts.stopRequested(); }));
}

}  // namespace
}  // namespace fixlog
