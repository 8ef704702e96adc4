#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/thread_safety.h"

namespace fixlog {

// Thrown out of a wait when the program must end at once: a break request
// (Ctrl+C in a question, Ctrl+\, SIGINT), a stop (SIGTERM, SIGHUP), or the end
// of keyboard input while a question waits. Not an OperationError: no handler
// traps it.
struct ProgramEnd {
  enum class Kind { breakRequest, stop, inputEnded };
  Kind kind;
};

// Requests that arrive beside the program (signals, the terminal) and take
// effect the next time the program waits. Safe to set from any thread. A wait
// that blocks on a condition of its own registers a Waiter for as long as it
// blocks, so a request wakes it at once instead of a timer.
class Interrupts {
 public:
  void requestBreak() {
    break_.store(true);
    wakeWaiters();
  }
  void requestStop() {
    stop_.store(true);
    wakeWaiters();
  }
  // Once a break has been acted on, the exit prompt still waits for its key.
  void clearBreak() { break_.store(false); }
  bool breakRequested() const { return break_.load(); }
  bool stopRequested() const { return stop_.load(); }
  bool pending() const { return stop_.load() || break_.load(); }
  // Throws ProgramEnd when a request is pending. Every wait calls it after it
  // wakes.
  void checkpoint() const {
    if (stop_.load()) throw ProgramEnd{ProgramEnd::Kind::stop};
    if (break_.load()) throw ProgramEnd{ProgramEnd::Kind::breakRequest};
  }

  // While it lives, `wake` runs (on the requesting thread) for every break or
  // stop request. `wake` should take the waiter's own lock and notify it, so
  // a request made between the waiter's last check and its wait is not lost.
  // Create and destroy it without holding that lock.
  class Waiter {
   public:
    Waiter(const Interrupts& interrupts, std::function<void()> wake)
        : interrupts_(interrupts), wake_(std::move(wake)) {
      MutexLock lock(interrupts_.mutex_);
      interrupts_.waiters_.push_back(&wake_);
    }
    ~Waiter() {
      MutexLock lock(interrupts_.mutex_);
      auto& list = interrupts_.waiters_;
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == &wake_) {
          list.erase(it);
          break;
        }
      }
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

   private:
    const Interrupts& interrupts_;
    std::function<void()> wake_;
  };

  // Blocks for `micros`, or less once a stop is requested.
  void sleepUnlessStopped(int64_t micros) const {
    MutexLock lock(mutex_);
    stopped_.wait_for(mutex_, std::chrono::microseconds(micros), [this] { return stop_.load(); });
  }

 private:
  void wakeWaiters() {
    MutexLock lock(mutex_);
    for (const auto* wake : waiters_) (*wake)();
    stopped_.notify_all();
  }

  std::atomic<bool> break_{false};
  std::atomic<bool> stop_{false};
  mutable Mutex mutex_;
  mutable std::condition_variable_any stopped_;
  mutable std::vector<const std::function<void()>*> waiters_ GUARDED_BY(mutex_);
};

}  // namespace fixlog
