/*
 * Moves bytes from a non-blocking descriptor towards the receive queue, reading no more than the
 * queue has room for, so the rest waits in the kernel. start() lends it the descriptor and queue,
 * and stop() forgets both without closing anything. Once a read ends or fails the device counts as
 * gone, and nothing more is read until the next start().
 */
#include "linux_backends/room_aware_arrival.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fixlog {

void RoomAwareArrival::start(int fd, ReceiveQueue& queue, Convert convert, NeedsConversion needs) {
  fd_ = fd;
  gone_ = false;
  queue_ = &queue;
  convert_ = std::move(convert);
  needs_ = std::move(needs);
}

void RoomAwareArrival::stop() {
  fd_ = -1;
  queue_ = nullptr;
  convert_ = nullptr;
  needs_ = nullptr;
}

int RoomAwareArrival::descriptor() const {
  // A full queue hides the descriptor, as its unread data would otherwise wake a poll again and
  // again.
  if (fd_ < 0 || gone_ || queue_->size() >= queue_->capacity()) return -1;
  return fd_;
}

size_t RoomAwareArrival::receive() {
  if (fd_ < 0 || gone_) return 0;
  uint8_t buffer[4096];
  size_t total = 0;
  for (;;) {
    const size_t room = queue_->roomForArrival();
    if (room == 0) return total;
    const ssize_t n = ::read(fd_, buffer, std::min(room, sizeof buffer));
    if (n > 0) {
      const size_t count = static_cast<size_t>(n);
      total += count;
      if (convert_ && (!needs_ || needs_(buffer, count))) {
        batch_.clear();
        convert_(buffer, count, batch_);
        if (!batch_.empty()) queue_->arrive(batch_);
      } else {
        queue_->arrive(buffer, count);
      }
      // A short read took all there was: no second call to learn it.
      if (count < std::min(room, sizeof buffer)) return total;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return total;
    // End of the stream or a failing read: the device has gone, once the
    // bytes before it are read.
    gone_ = true;
    queue_->deviceGone();
    return total;
  }
}

size_t RoomAwareArrival::receiveInto(uint8_t* out, size_t max, size_t& moved) {
  moved = 0;
  if (fd_ < 0 || gone_) return 0;
  const size_t room = std::min(max, queue_->roomForArrival());
  // Bytes already queued must be read first, so new ones join them there; returning 0 says that
  // out holds nothing.
  if (room == 0 || queue_->size() > 0) {
    moved = receive();
    return 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, out, room);
    if (n > 0) {
      moved = static_cast<size_t>(n);
      if (convert_ && (!needs_ || needs_(out, moved))) {
        batch_.clear();
        convert_(out, moved, batch_);
        if (!batch_.empty()) queue_->arrive(batch_);
        // moved counts raw bytes read, the return value those left in out: 10 bytes converted give
        // moved 10 and return 0.
        return 0;
      }
      return moved;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    gone_ = true;
    queue_->deviceGone();
    return 0;
  }
}

}  // namespace fixlog
