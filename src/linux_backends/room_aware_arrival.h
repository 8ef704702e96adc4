#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "receiver/receive_queue.h"

namespace fixlog {

// Moves bytes from a readable file descriptor (a serial port, a socket) into
// a receive queue when the program asks, only as far as the queue has room.
// The rest waits with the system (driver, kernel, socket buffer) until the
// reader has made room, so a burst of any size is delivered whole. It has no
// thread: the program's wait watches descriptor() and calls receive(). The
// end of the stream, a hang-up or a failing read is the device vanishing.
class RoomAwareArrival {
 public:
  // Turns the bytes of one read into queue entries (undoing a driver's error
  // marking, say). It never yields more entries than it was given bytes.
  using Convert =
      std::function<void(const uint8_t* bytes, size_t count, std::vector<ArrivedByte>& out)>;
  // Whether a read may hold bytes that need `Convert`: without it, or when it
  // says no, the bytes go to the queue as they are.
  using NeedsConversion = std::function<bool(const uint8_t* bytes, size_t count)>;

  // Reads `fd` (which must not block) into `queue`; both must stay valid
  // until stop(). Plain bytes when `convert` is empty.
  void start(int fd, ReceiveQueue& queue, Convert convert = {}, NeedsConversion needs = {});
  // Forgets the descriptor, which stays open. Safe to call when not started.
  void stop();
  bool running() const { return fd_ >= 0; }

  // What to wait on for more: -1 when stopped, gone, or the queue is full.
  int descriptor() const;
  // Moves what the descriptor holds now into the queue, up to its room;
  // returns how many bytes it read.
  size_t receive();
  // One read straight into `out` (at most `max` bytes and the queue's room)
  // when the queue is empty and the bytes need no converting; converted
  // bytes go to the queue instead. Returns the bytes in `out`; `moved` the
  // bytes read.
  size_t receiveInto(uint8_t* out, size_t max, size_t& moved);

 private:
  int fd_ = -1;
  bool gone_ = false;
  ReceiveQueue* queue_ = nullptr;
  Convert convert_;
  NeedsConversion needs_;
  std::vector<ArrivedByte> batch_;
};

}  // namespace fixlog
