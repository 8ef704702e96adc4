#include "receiver/receive_queue.h"

#include <algorithm>

#include "state/operation_error.h"

namespace fixlog {

void ReceiveQueue::reset(size_t capacity, bool parityErrorsCount) {
  MutexLock lock(mutex_);
  capacity_ = capacity;
  parityErrorsCount_ = parityErrorsCount;
  bytes_.clear();
  overflowSeen_ = lineErrorSeen_ = gone_ = false;
}

void ReceiveQueue::clear() {
  bool room = false;
  {
    MutexLock lock(mutex_);
    bytes_.clear();
    overflowSeen_ = lineErrorSeen_ = false;
    room = roomMadeLocked();
  }
  if (room) tellRoom();
}

bool ReceiveQueue::roomMadeLocked() {
  if (!roomWanted_ || bytes_.size() + std::max<size_t>(1, capacity_ / 2) > capacity_) return false;
  roomWanted_ = false;
  return true;
}

void ReceiveQueue::tellRoom() {
  std::function<void()> handler;
  {
    MutexLock lock(mutex_);
    handler = roomHandler_;
  }
  if (handler) handler();
}

size_t ReceiveQueue::roomForArrival() {
  MutexLock lock(mutex_);
  const size_t room = bytes_.size() < capacity_ ? capacity_ - bytes_.size() : 0;
  // Any room is taken: a fix that fills most of the queue then costs the
  // arrival side no wake of its own while the reader empties it. Only a full
  // queue waits, and for half of it, not a single byte, so neither side wakes
  // for every byte the reader takes.
  if (room > 0) return room;
  roomWanted_ = true;
  return 0;
}

void ReceiveQueue::setRoomHandler(std::function<void()> handler) {
  MutexLock lock(mutex_);
  roomHandler_ = std::move(handler);
  roomWanted_ = false;
}

void ReceiveQueue::waitForArrival(const Interrupts& interrupts) {
  // Registered without the lock held: a request takes the interrupts' lock,
  // then this queue's, to wake the wait.
  mutex_.unlock();
  {
    Interrupts::Waiter waiter(interrupts, [this] {
      MutexLock wakeLock(mutex_);
      arrived_.notify_all();
    });
    mutex_.lock();
    arrived_.wait(mutex_, [&]() REQUIRES(mutex_) {
      return !bytes_.empty() || lineErrorSeen_ || overflowSeen_ || gone_ || interrupts.pending();
    });
    mutex_.unlock();
  }
  try {
    interrupts.checkpoint();
  } catch (...) {
    mutex_.lock();
    throw;
  }
  mutex_.lock();
}

uint8_t ReceiveQueue::take(const Interrupts& interrupts) {
  bool askedForMore = false;
  for (;;) {
    bool room = false;
    bool taken = false;
    uint8_t byte = 0;
    {
      MutexLock lock(mutex_);
      for (;;) {
        if (lineErrorSeen_) {
          lineErrorSeen_ = overflowSeen_ = false;
          throw OperationError(failure::kDeviceIoError);
        }
        if (overflowSeen_) {
          overflowSeen_ = false;
          throw OperationError(failure::kBufferOverflow);
        }
        if (!bytes_.empty()) break;
        // Bytes that came before the device vanished are still read; only a
        // reader that has taken them all learns it has gone.
        if (gone_) throw OperationError(failure::kDeviceIoError);
        if (starved_ && !askedForMore) break;
        askedForMore = false;
        waitForArrival(interrupts);
      }
      if (!bytes_.empty()) {
        const Entry e = bytes_.front();
        bytes_.pop_front();
        room = roomMadeLocked();
        byte = e.marked ? static_cast<uint8_t>(e.byte | 0x80) : e.byte;
        taken = true;
      }
    }
    if (!taken) {
      // The handler may deliver (taking the lock) or throw; run it unlocked.
      askedForMore = true;
      starved_();
      continue;
    }
    if (room) tellRoom();
    return byte;
  }
}

size_t ReceiveQueue::takeSome(uint8_t* out, size_t max) {
  bool room = false;
  size_t taken = 0;
  {
    MutexLock lock(mutex_);
    if (lineErrorSeen_) {
      lineErrorSeen_ = overflowSeen_ = false;
      throw OperationError(failure::kDeviceIoError);
    }
    if (overflowSeen_) {
      overflowSeen_ = false;
      throw OperationError(failure::kBufferOverflow);
    }
    if (bytes_.empty()) {
      if (gone_) throw OperationError(failure::kDeviceIoError);
      return 0;
    }
    while (taken < max && !bytes_.empty()) {
      const Entry e = bytes_.front();
      bytes_.pop_front();
      out[taken++] = e.marked ? static_cast<uint8_t>(e.byte | 0x80) : e.byte;
    }
    room = roomMadeLocked();
  }
  if (room) tellRoom();
  return taken;
}

void ReceiveQueue::arriveLocked(uint8_t byte, ArrivalError error) {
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
  {
    MutexLock lock(mutex_);
    arriveLocked(byte, error);
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(std::string_view bytes) {
  {
    MutexLock lock(mutex_);
    for (char c : bytes) arriveLocked(static_cast<uint8_t>(c), ArrivalError::none);
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(const uint8_t* bytes, size_t count) {
  {
    MutexLock lock(mutex_);
    const size_t room = bytes_.size() < capacity_ ? capacity_ - bytes_.size() : 0;
    const size_t kept = std::min(room, count);
    for (size_t i = 0; i < kept; ++i) bytes_.push_back({bytes[i], false});
    if (kept < count) overflowSeen_ = true;
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(const std::vector<ArrivedByte>& bytes) {
  {
    MutexLock lock(mutex_);
    for (const ArrivedByte& arrived : bytes) arriveLocked(arrived.byte, arrived.error);
  }
  arrived_.notify_one();
}

void ReceiveQueue::overflowed() {
  {
    MutexLock lock(mutex_);
    overflowSeen_ = true;
  }
  arrived_.notify_one();
}

void ReceiveQueue::deviceGone() {
  {
    MutexLock lock(mutex_);
    gone_ = true;
  }
  arrived_.notify_one();
}

bool ReceiveQueue::overflowSeen() const {
  MutexLock lock(mutex_);
  return overflowSeen_;
}

bool ReceiveQueue::isGone() const {
  MutexLock lock(mutex_);
  return gone_;
}

size_t ReceiveQueue::capacity() const {
  MutexLock lock(mutex_);
  return capacity_;
}

size_t ReceiveQueue::size() const {
  MutexLock lock(mutex_);
  return bytes_.size();
}

}  // namespace fixlog
