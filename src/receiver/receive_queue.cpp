#include "receiver/receive_queue.h"

#include <algorithm>

#include "state/operation_error.h"

namespace fixlog {

void ReceiveQueue::reset(size_t capacity, bool parityErrorsCount) {
  capacity_ = capacity;
  parityErrorsCount_ = parityErrorsCount;
  bytes_.clear();
  overflowSeen_ = lineErrorSeen_ = gone_ = false;
}

void ReceiveQueue::clear() {
  bytes_.clear();
  overflowSeen_ = lineErrorSeen_ = false;
}

size_t ReceiveQueue::roomForArrival() const {
  return bytes_.size() < capacity_ ? capacity_ - bytes_.size() : 0;
}

size_t ReceiveQueue::takeSome(uint8_t* out, size_t max) {
  if (lineErrorSeen_) {
    lineErrorSeen_ = overflowSeen_ = false;
    throw OperationError(failure::kDeviceIoError);
  }
  if (overflowSeen_) {
    overflowSeen_ = false;
    throw OperationError(failure::kBufferOverflow);
  }
  if (bytes_.empty()) {
    // Bytes that came before the device vanished are still read; only a
    // reader that has taken them all learns it has gone.
    if (gone_) throw OperationError(failure::kDeviceIoError);
    return 0;
  }
  size_t taken = 0;
  while (taken < max && !bytes_.empty()) {
    const Entry e = bytes_.front();
    bytes_.pop_front();
    out[taken++] = e.marked ? static_cast<uint8_t>(e.byte | 0x80) : e.byte;
  }
  return taken;
}

void ReceiveQueue::arriveOne(uint8_t byte, ArrivalError error) {
  bool lineError =
      error != ArrivalError::none && (error != ArrivalError::parity || parityErrorsCount_);
  if (lineError) lineErrorSeen_ = true;
  if (bytes_.size() >= capacity_) {
    overflowSeen_ = true;
    return;
  }
  bytes_.push_back({byte, lineError});
}

void ReceiveQueue::arrive(uint8_t byte, ArrivalError error) {
  arriveOne(byte, error);
}

void ReceiveQueue::arrive(std::string_view bytes) {
  for (char c : bytes) arriveOne(static_cast<uint8_t>(c), ArrivalError::none);
}

void ReceiveQueue::arrive(const uint8_t* bytes, size_t count) {
  const size_t kept = std::min(roomForArrival(), count);
  for (size_t i = 0; i < kept; ++i) bytes_.push_back({bytes[i], false});
  if (kept < count) overflowSeen_ = true;
}

void ReceiveQueue::arrive(const std::vector<ArrivedByte>& bytes) {
  for (const ArrivedByte& arrived : bytes) arriveOne(arrived.byte, arrived.error);
}

void ReceiveQueue::overflowed() {
  overflowSeen_ = true;
}

void ReceiveQueue::deviceGone() {
  gone_ = true;
}

}  // namespace fixlog
