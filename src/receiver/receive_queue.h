#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace fixlog {

// How a byte came off the line.
enum class ArrivalError { none, overrun, framing, lineBreak, parity };

struct ArrivedByte {
  uint8_t byte;
  ArrivalError error;
};

// The bytes received but not yet cut into lines. The device fills it when
// the channel asks (in the program RoomAwareArrival, reading the port or the
// socket; in tests a scripted device) and the channel empties it, both on the
// program thread, so it has no lock and never waits. Most reads skip it: a
// clean read into an empty queue lands in the channel's own buffer. A byte
// that finds the queue full is dropped and remembered as an overflow, a byte
// received with a line error is kept with an error mark and remembered as a
// line error; the reader learns of both before its next byte. A device that
// can leave bytes with the system (a driver, a socket) asks for room first
// (roomForArrival) and so never overflows the queue.
class ReceiveQueue {
 public:
  explicit ReceiveQueue(size_t capacity = 512) : capacity_(capacity) {}

  // Empties the queue and every flag, and sets the size and whether parity
  // errors count as line errors (PE with a parity other than N).
  void reset(size_t capacity, bool parityErrorsCount);
  // Empties the queue and clears both flags, keeping the size. A vanished
  // device stays vanished until the next reset.
  void clear();

  // Takes up to `max` bytes, 0 when none are queued. Before taking, a line
  // error raises "Device I/O error" (clearing both flags), an overflow
  // "Communication-buffer overflow"; a vanished device gives "Device I/O
  // error" once the bytes it sent before it went have been taken. A byte
  // that arrived with a line error comes out with its top bit set.
  size_t takeSome(uint8_t* out, size_t max);

  // Arrival side.
  void arrive(uint8_t byte, ArrivalError error = ArrivalError::none);
  void arrive(std::string_view bytes);
  // Clean bytes of one read.
  void arrive(const uint8_t* bytes, size_t count);
  // All the bytes of one read from the device, with their line errors.
  void arrive(const std::vector<ArrivedByte>& bytes);
  // The device has gone: once the bytes queued before it are taken, every
  // read fails with "Device I/O error".
  void deviceGone();
  // Bytes were lost before they reached the queue (the driver says so): the
  // next read fails with "Communication-buffer overflow".
  void overflowed();
  // How many bytes may arrive now without overflowing.
  size_t roomForArrival() const;

  bool overflowSeen() const { return overflowSeen_; }
  bool isGone() const { return gone_; }
  size_t size() const { return bytes_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  struct Entry {
    uint8_t byte;
    bool marked;
  };
  void arriveOne(uint8_t byte, ArrivalError error);

  std::deque<Entry> bytes_;
  size_t capacity_;
  bool parityErrorsCount_ = false;
  bool overflowSeen_ = false;
  bool lineErrorSeen_ = false;
  bool gone_ = false;
};

}  // namespace fixlog
