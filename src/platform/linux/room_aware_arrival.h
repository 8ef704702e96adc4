#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/receive_queue.h"

namespace fixlog {

// Moves bytes from a readable file descriptor (a serial port, a socket) into
// a receive queue, on a thread of its own, only while the queue has room. The
// rest waits with the system (driver, kernel, socket buffer) until the reader
// has made room, so a burst of any size is delivered whole. Between bytes,
// room and stop it blocks: while nothing arrives nothing wakes it. Bytes that
// trickle in are left to gather for up to 20 ms after a short read, so a
// slow line does not wake it, and the reader, for every byte. The end of the
// stream, a hang-up or a failing read is the device vanishing.
class RoomAwareArrival {
 public:
  // Turns the bytes of one read into queue entries (undoing a driver's error
  // marking, say). It never yields more entries than it was given bytes.
  using Convert =
      std::function<void(const uint8_t* bytes, size_t count, std::vector<ArrivedByte>& out)>;

  RoomAwareArrival() = default;
  ~RoomAwareArrival() { stop(); }
  RoomAwareArrival(const RoomAwareArrival&) = delete;
  RoomAwareArrival& operator=(const RoomAwareArrival&) = delete;

  // Starts reading `fd` (which must not block) into `queue`; both must stay
  // valid until stop(). Plain bytes when `convert` is empty. False when the
  // thread's wake event cannot be made.
  bool start(int fd, ReceiveQueue& queue, Convert convert = {});
  // Ends arrival and waits for its thread; the descriptor stays open. Safe
  // to call when not started.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  void run();
  void wake();

  int fd_ = -1;
  int wakeFd_ = -1;
  ReceiveQueue* queue_ = nullptr;
  Convert convert_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace fixlog
