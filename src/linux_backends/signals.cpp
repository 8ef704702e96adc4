#include "linux_backends/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>

namespace fixlog {
namespace {

sigset_t programSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE}) sigaddset(&set, sig);
  return set;
}

// SIGWINCH also serves to wake the thread for its shutdown: it is one of
// the signals it waits for, so it cannot be lost on the way.
constexpr int kWakeSignal = SIGWINCH;

constexpr int kMaxCleanups = 8;
std::atomic<void (*)()> gCleanups[kMaxCleanups];
std::atomic<bool> gFatalHandlersInstalled{false};

void onFatalSignal(int sig) {
  for (auto& cleanup : gCleanups) {
    if (auto fn = cleanup.load()) fn();
  }
  // The handler was reset on entry: this ends the program as the signal would.
  raise(sig);
}

}  // namespace

void blockProgramSignals() {
  sigset_t set = programSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalThread::SignalThread(Interrupts& interrupts, std::function<void()> onResize,
                           bool interruptStops)
    : interrupts_(interrupts), onResize_(std::move(onResize)), interruptStops_(interruptStops) {
  // The thread must start with the signals blocked, even when the caller
  // forgot to block them, or a wake-up could go to the default action.
  sigset_t set = programSignals();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &set, &old);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

SignalThread::~SignalThread() {
  stopping_.store(true);
  pthread_kill(thread_.native_handle(), kWakeSignal);
  thread_.join();
}

void SignalThread::run() {
  sigset_t set = programSignals();
  sigdelset(&set, SIGPIPE);  // raised in the thread that wrote; never seen here
  for (;;) {
    siginfo_t info;
    int sig = sigwaitinfo(&set, &info);
    if (stopping_.load()) return;
    if (sig < 0) {
      if (errno == EINTR) continue;
      return;
    }
    switch (sig) {
      case SIGINT:
        if (interruptStops_) {
          interrupts_.requestStop();
          break;
        }
        interrupts_.requestBreak();
        break;
      case SIGQUIT:
        interrupts_.requestBreak();
        break;
      case SIGTERM:
      case SIGHUP:
        interrupts_.requestStop();
        break;
      case SIGWINCH:
        if (onResize_) onResize_();
        break;
      default:
        break;
    }
  }
}

void addFatalSignalCleanup(void (*cleanup)()) {
  for (auto& slot : gCleanups) {
    void (*empty)() = nullptr;
    if (slot.compare_exchange_strong(empty, cleanup)) break;
  }
  if (gFatalHandlersInstalled.exchange(true)) return;
  struct sigaction action = {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
}

}  // namespace fixlog
