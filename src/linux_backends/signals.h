#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/interrupts.h"

namespace fixlog {

// Blocks SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH and SIGPIPE in the calling
// thread. main must call it first, before any other thread starts: threads
// inherit the mask, so these signals then reach only the SignalThread (and a
// write to a closed pipe or terminal fails with EPIPE instead of killing the
// program).
void blockProgramSignals();

// Takes the program's signals on a thread of its own and turns them into
// requests: SIGINT and SIGQUIT ask for a break, SIGTERM and SIGHUP for a stop,
// SIGWINCH calls `onResize`. With `interruptStops` (no screen, no operator)
// SIGINT is a stop too, as a service manager or a shell's job control means
// it. Destroying it stops the thread.
class SignalThread {
 public:
  SignalThread(Interrupts& interrupts, std::function<void()> onResize, bool interruptStops = false);
  ~SignalThread();
  SignalThread(const SignalThread&) = delete;
  SignalThread& operator=(const SignalThread&) = delete;

 private:
  void run();

  Interrupts& interrupts_;
  std::function<void()> onResize_;
  bool interruptStops_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Runs `cleanup` when the program dies of SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT, before it dies of the same signal (restoreTerminal, silencing a
// tone). A cleanup must be async-signal-safe. Up to eight are kept.
void addFatalSignalCleanup(void (*cleanup)());

}  // namespace fixlog
