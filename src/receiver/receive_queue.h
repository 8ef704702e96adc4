#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/interrupts.h"
#include "platform/thread_safety.h"

namespace fixlog {

// How a byte came off the line.
enum class ArrivalError { none, overrun, framing, lineBreak, parity };

struct ArrivedByte {
  uint8_t byte;
  ArrivalError error;
};

// The bytes received but not yet read, shared between the arrival side (a
// thread of the port backend, or a test) and the one reader. A byte that
// finds the queue full is dropped and remembered as an overflow, a byte
// received with a line error is kept with an error mark and remembered as a
// line error. The reader learns of both before its next byte. An arrival side
// that can leave bytes with the system (a driver, a socket) asks for room
// first (roomForArrival) and so never overflows the queue.
class ReceiveQueue {
 public:
  explicit ReceiveQueue(size_t capacity = 512) : capacity_(capacity) {}

  // Reader side: empties the queue and every flag, and sets the size and
  // whether parity errors count as line errors (PE with a parity other than N).
  void reset(size_t capacity, bool parityErrorsCount);
  // Empties the queue and clears both flags, keeping the size. A vanished
  // device stays vanished until the next reset.
  void clear();

  // Takes the next byte, waiting for one without limit. Before taking, a line
  // error raises "Device I/O error" (clearing both flags), an overflow
  // "Communication-buffer overflow"; a vanished device gives "Device I/O
  // error" once the bytes it sent before it went have been taken.
  // A byte that arrived with a line error comes out with its top bit set.
  // It blocks until a byte arrives, the device goes, or a break or stop is
  // requested (then it throws ProgramEnd); nothing wakes it in between.
  uint8_t take(const Interrupts& interrupts);
  // Takes up to `max` bytes without waiting, failing as take() does before
  // the first of them; 0 when none are queued.
  size_t takeSome(uint8_t* out, size_t max);

  // Arrival side; safe from any thread.
  void arrive(uint8_t byte, ArrivalError error = ArrivalError::none);
  void arrive(std::string_view bytes);
  // Clean bytes of one read, queued together.
  void arrive(const uint8_t* bytes, size_t count);
  // All the bytes of one read from the device, queued under one lock and one
  // wake of the reader.
  void arrive(const std::vector<ArrivedByte>& bytes);
  // The device has gone: once the bytes queued before it are taken, every
  // read fails with "Device I/O error".
  void deviceGone();
  // Bytes were lost before they reached the queue (the driver says so): the
  // next read fails with "Communication-buffer overflow".
  void overflowed();

  // Arrival side that waits for room: how many bytes may arrive now. When
  // the queue is full it answers 0 and the room handler runs once, on the
  // reader's thread, as soon as the reader has freed half the queue.
  size_t roomForArrival();
  // Set before arrival starts and cleared after it stops; must not block.
  void setRoomHandler(std::function<void()> handler);

  bool overflowSeen() const;
  bool isGone() const;
  size_t size() const;
  size_t capacity() const;

  // Called, without the lock held, each time the reader finds the queue empty
  // and is about to wait. Lets a scripted source deliver its next bytes.
  void setStarvedHandler(std::function<void()> handler) { starved_ = std::move(handler); }

 private:
  struct Entry {
    uint8_t byte;
    bool marked;
  };
  void arriveLocked(uint8_t byte, ArrivalError error) REQUIRES(mutex_);
  // Whether an arrival side waiting for room can now be told.
  bool roomMadeLocked() REQUIRES(mutex_);
  void waitForArrival(const Interrupts& interrupts) REQUIRES(mutex_);
  void tellRoom() EXCLUDES(mutex_);

  mutable Mutex mutex_;
  std::condition_variable_any arrived_;
  std::deque<Entry> bytes_ GUARDED_BY(mutex_);
  size_t capacity_ GUARDED_BY(mutex_);
  bool parityErrorsCount_ GUARDED_BY(mutex_) = false;
  bool overflowSeen_ GUARDED_BY(mutex_) = false;
  bool lineErrorSeen_ GUARDED_BY(mutex_) = false;
  bool gone_ GUARDED_BY(mutex_) = false;
  bool roomWanted_ GUARDED_BY(mutex_) = false;
  std::function<void()> starved_;
  std::function<void()> roomHandler_ GUARDED_BY(mutex_);
};

}  // namespace fixlog
