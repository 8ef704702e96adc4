#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/interrupts.h"
#include "platform/loop_wait.h"

namespace fixlog {

// An input the program thread's wait watches beside the receiver: the
// keyboard. It is read only by the program thread, when its descriptor has
// input or its own deadline has come.
class WatchedInput {
 public:
  static constexpr int64_t kNoDeadline = INT64_MAX;
  virtual ~WatchedInput() = default;
  // The descriptor to watch for input; -1 while there is nothing to watch
  // (input has ended).
  virtual int watchedDescriptor() const = 0;
  // Microseconds from now until it wants service() without input (a lone
  // Esc that becomes a key after a short wait), or kNoDeadline.
  virtual int64_t serviceDueInMicros() const { return kNoDeadline; }
  // Whether the descriptor is also watched for room to write (a connect in
  // progress).
  virtual bool wantsOutput() const { return false; }
  // Takes what the descriptor holds, without waiting.
  virtual void service() = 0;
  // Something waits for the program (a decoded key).
  virtual bool hasInput() const = 0;
};

// The one wait of the program thread while it records (the recording loop
// calls it): on the receiver's descriptor, the watched inputs, break and stop
// requests and a time-out, in one poll. Nothing else wakes it, so a silent
// receiver costs only the wake-ups the caller's time-out asks for.
class EventWait : public LoopWait {
 public:
  static constexpr size_t kMaxWatched = 8;
  explicit EventWait(const Interrupts& interrupts);
  ~EventWait() override;
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Watched from now on; it must outlive this wait or be unwatched.
  void watch(WatchedInput& input);
  void unwatch(WatchedInput& input);
  // Runs before each block: the screen's pending frame goes out then.
  void setBeforeBlocking(std::function<void()> hook) { beforeBlocking_ = std::move(hook); }

  // As LoopWait says. Watched inputs are serviced whenever they are
  // readable or due, so a Ctrl+\ acts even while keys are held back.
  Woken wait(int fd, int64_t timeoutMicros, bool inputWakes) override;

 private:
  const Interrupts& interrupts_;
  std::vector<WatchedInput*> inputs_;
  std::function<void()> beforeBlocking_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};

}  // namespace fixlog
