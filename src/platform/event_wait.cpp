/*
 * Blocks the program thread in a single poll over a wake pipe, the receiver's descriptor and the
 * watched inputs. Each pass rebuilds the poll set, sleeps until the nearest deadline, drains the
 * pipe and services the inputs before deciding whether to return. Break and stop requests leave as
 * ProgramEnd through the checkpoints, not as a return value.
 */
#include "platform/event_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace fixlog {

EventWait::EventWait(const Interrupts& interrupts) : interrupts_(interrupts) {
  int fds[2];
  // Non-blocking at both ends: the drain loop in wait ends once the pipe is empty, and a full pipe
  // never holds up the requesting thread.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

EventWait::~EventWait() {
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void EventWait::watch(WatchedInput& input) {
  // The poll array in wait has room for just this many inputs beside the pipe and the device.
  if (inputs_.size() >= kMaxWatched) throw std::logic_error("too many inputs watched");
  if (std::find(inputs_.begin(), inputs_.end(), &input) == inputs_.end()) inputs_.push_back(&input);
}

void EventWait::unwatch(WatchedInput& input) {
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), &input), inputs_.end());
}

Woken EventWait::wait(int fd, int64_t timeoutMicros, bool inputWakes) {
  using std::chrono::steady_clock;
  interrupts_.checkpoint();
  auto inputHeld = [&] {
    if (!inputWakes) return false;
    for (WatchedInput* input : inputs_) {
      if (input->hasInput()) return true;
    }
    return false;
  };
  // Input already decoded would not make its descriptor readable again, so it is looked for before
  // blocking.
  if (inputHeld()) return Woken::input;
  if (beforeBlocking_) beforeBlocking_();
  const steady_clock::time_point deadline =
      timeoutMicros == kForever ? steady_clock::time_point::max()
                                : steady_clock::now() + std::chrono::microseconds(timeoutMicros);
  // A request made from another thread (a signal) writes the pipe.
  Interrupts::Waiter waiter(interrupts_, [this] {
    char byte = 1;
    if (::write(wakeWrite_, &byte, 1) < 0) {
      // Full: a wake is already waiting to be read.
    }
  });
  for (;;) {
    interrupts_.checkpoint();
    // The pipe, the device and the watched inputs: a few, on the stack.
    std::array<pollfd, 2 + kMaxWatched> fds;
    size_t count = 0;
    fds[count++] = {wakeRead_, POLLIN, 0};
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    // 1 without a device, 2 with one; the servicing loop below relies on inputs_ keeping this
    // order.
    const size_t firstInput = count;
    int64_t timeout = kForever;
    if (deadline != steady_clock::time_point::max()) {
      timeout = std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady_clock::now())
                 .count());
    }
    for (WatchedInput* input : inputs_) {
      const short events = input->wantsOutput() ? POLLIN | POLLOUT : POLLIN;
      fds[count++] = {input->watchedDescriptor(), events, 0};
      timeout = std::min(timeout, input->serviceDueInMicros());
    }
    // Rounded up, so a deadline is never woken for early and waited for again.
    const int timeoutMs =
        timeout == kForever
            ? -1
            : static_cast<int>(std::clamp<int64_t>((timeout + 999) / 1000, 0, 3'600'000));
    int ready;
    do {
      ready = poll(fds.data(), count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (fds[0].revents) {
      char drain[16];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    for (size_t i = 0; i < inputs_.size(); ++i) {
      const pollfd& p = fds[firstInput + i];
      if (p.revents || inputs_[i]->serviceDueInMicros() <= 0) inputs_[i]->service();
    }
    interrupts_.checkpoint();
    // Checked after servicing, so a busy receiver cannot starve the inputs.
    if (fd >= 0 && fds[1].revents != 0) return Woken::receiver;
    if (inputHeld()) return Woken::input;
    if (steady_clock::now() >= deadline) return Woken::timeOut;
  }
}

}  // namespace fixlog
