#include "platform/linux/room_aware_arrival.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fixlog {

namespace {

// A read this short means the bytes trickle in (a UART paced at its baud
// rate hands over a byte or two at a time): the thread then lets the next
// ones gather with the system for a moment instead of waking, and waking the
// reader, for every byte. A sentence at 4800 baud takes 100 ms; this adds at
// most kGatherMs to when its last byte is read.
constexpr ssize_t kShortRead = 64;
constexpr int kGatherMs = 20;

}  // namespace

bool RoomAwareArrival::start(int fd, ReceiveQueue& queue, Convert convert) {
  stop();
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  fd_ = fd;
  queue_ = &queue;
  convert_ = std::move(convert);
  stopping_.store(false);
  queue.setRoomHandler([this] { wake(); });
  thread_ = std::thread([this] { run(); });
  return true;
}

void RoomAwareArrival::wake() {
  uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // Only a counter at its limit refuses, and that wakes the thread anyway.
  }
}

void RoomAwareArrival::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  wake();
  thread_.join();
  queue_->setRoomHandler(nullptr);
  ::close(wakeFd_);
  wakeFd_ = -1;
  fd_ = -1;
  queue_ = nullptr;
}

void RoomAwareArrival::run() {
  std::vector<ArrivedByte> batch;
  uint8_t buffer[4096];
  // A device that has hung up keeps reporting it: while the queue is full it
  // is left out of the poll, and its last bytes are read once there is room.
  bool hungUp = false;
  for (;;) {
    const size_t room = queue_->roomForArrival();
    pollfd fds[2] = {{room > 0 || !hungUp ? fd_ : -1, static_cast<short>(room > 0 ? POLLIN : 0), 0},
                     {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      queue_->deviceGone();
      return;
    }
    if (fds[1].revents) {
      uint64_t count;
      if (::read(wakeFd_, &count, sizeof count) < 0) {
        // Already drained by an earlier wake; nothing is lost.
      }
      if (stopping_.load()) return;
      continue;  // room was made: ask again
    }
    if (fds[0].revents & POLLNVAL) {
      queue_->deviceGone();
      return;
    }
    if (room == 0) {
      if (fds[0].revents & (POLLHUP | POLLERR)) hungUp = true;
      continue;
    }
    if (fds[0].revents == 0) continue;
    // Read even on a hang-up: bytes that came before it are still owed.
    const ssize_t n = ::read(fd_, buffer, std::min(room, sizeof buffer));
    if (n > 0) {
      batch.clear();
      if (convert_) {
        convert_(buffer, static_cast<size_t>(n), batch);
      } else {
        for (ssize_t i = 0; i < n; ++i) batch.push_back({buffer[i], ArrivalError::none});
      }
      if (!batch.empty()) queue_->arrive(batch);
      if (n < kShortRead && static_cast<size_t>(n) < room) {
        // Room made or a stop request ends the pause at once.
        pollfd wake = {wakeFd_, POLLIN, 0};
        poll(&wake, 1, kGatherMs);
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (fds[0].revents & (POLLHUP | POLLERR)) {
        queue_->deviceGone();
        return;
      }
      continue;
    }
    // End of the stream or a failing read: the device has gone.
    queue_->deviceGone();
    return;
  }
}

}  // namespace fixlog
