/*
 * Passes received bytes from an arrival side to a reader through a queue of fixed capacity, with
 * one mutex over the bytes and the error flags. The arrive calls add bytes or record a loss and
 * then wake the reader, which blocks in take or polls with takeSome. In the other direction, an
 * arrival side that found no room is called back through the room handler once the reader has
 * freed enough. Handlers run with the mutex released, so they may call back into the queue.
 */
#include "platform/receive_queue.h"

#include <algorithm>

#include "state/operation_error.h"

namespace fixlog {

void ReceiveQueue::reset(size_t capacity, bool parityErrorsCount) {
  std::lock_guard lock(mutex_);
  capacity_ = capacity;
  parityErrorsCount_ = parityErrorsCount;
  bytes_.clear();
  overflowSeen_ = lineErrorSeen_ = gone_ = false;
}

// Drops bytes and pending errors but keeps gone_, so a vanished device stays vanished until reset.
void ReceiveQueue::clear() {
  bool room = false;
  {
    std::lock_guard lock(mutex_);
    bytes_.clear();
    overflowSeen_ = lineErrorSeen_ = false;
    room = roomMadeLocked();
  }
  if (room) tellRoom();
}

// Needs the mutex held. With capacity 512 it reports room once at most 256 bytes remain, and
// clearing the request makes that one call per wait. The minimum of 1 keeps a queue of capacity 1
// from reporting room while full.
bool ReceiveQueue::roomMadeLocked() {
  if (!roomWanted_ || bytes_.size() + std::max<size_t>(1, capacity_ / 2) > capacity_) return false;
  roomWanted_ = false;
  return true;
}

void ReceiveQueue::tellRoom() {
  if (roomHandler_) roomHandler_();
}

size_t ReceiveQueue::roomForArrival() {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  roomHandler_ = std::move(handler);
  // A request made under the former handler is not passed on to the new one.
  roomWanted_ = false;
}

void ReceiveQueue::waitForArrival(std::unique_lock<std::mutex>& lock,
                                  const Interrupts& interrupts) {
  // Registered without the lock held: a request takes the interrupts' lock,
  // then this queue's, to wake the wait.
  lock.unlock();
  {
    // Taking the mutex before notifying means a request cannot slip in between the reader's check
    // of its condition and its sleep, where the wake would be lost.
    Interrupts::Waiter waiter(interrupts, [this] {
      std::lock_guard wakeLock(mutex_);
      arrived_.notify_all();
    });
    lock.lock();
    arrived_.wait(lock, [&] {
      return !bytes_.empty() || lineErrorSeen_ || overflowSeen_ || gone_ || interrupts.pending();
    });
    lock.unlock();
  }
  // Runs unlocked; if it throws, the caller's lock is simply left released.
  interrupts.checkpoint();
  lock.lock();
}

uint8_t ReceiveQueue::take(const Interrupts& interrupts) {
  bool askedForMore = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Errors come before queued bytes and are raised once. The bytes stay, so a later take still
    // reads them; a line error also uses up a pending overflow.
    if (lineErrorSeen_) {
      lineErrorSeen_ = overflowSeen_ = false;
      throw OperationError(failure::kDeviceIoError);
    }
    if (overflowSeen_) {
      overflowSeen_ = false;
      throw OperationError(failure::kBufferOverflow);
    }
    if (!bytes_.empty()) {
      Entry e = bytes_.front();
      bytes_.pop_front();
      if (roomMadeLocked()) {
        lock.unlock();
        tellRoom();
      }
      // A byte with a line error comes back with its top bit set: 0x41 is returned as 0xC1.
      return e.marked ? static_cast<uint8_t>(e.byte | 0x80) : e.byte;
    }
    // Bytes that came before the device vanished are still read; only a
    // reader that has taken them all learns it has gone.
    if (gone_) throw OperationError(failure::kDeviceIoError);
    if (starved_ && !askedForMore) {
      // The handler may deliver (taking the lock) or throw; run it unlocked.
      askedForMore = true;
      lock.unlock();
      starved_();
      lock.lock();
      continue;
    }
    // Lets the starved handler be asked again if the wait ends and the queue is still empty.
    askedForMore = false;
    waitForArrival(lock, interrupts);
  }
}

// Never waits: an empty queue gives 0 while the device is present. Errors are thrown before any
// byte is removed, so none is lost with them.
size_t ReceiveQueue::takeSome(uint8_t* out, size_t max) {
  bool room = false;
  size_t taken = 0;
  {
    std::lock_guard lock(mutex_);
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

// When full, the newest byte is dropped and the older ones stay, yet its line error is still
// recorded. A parity error that does not count is stored as an ordinary byte.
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
    std::lock_guard lock(mutex_);
    arriveLocked(byte, error);
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    for (char c : bytes) arriveLocked(static_cast<uint8_t>(c), ArrivalError::none);
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(const uint8_t* bytes, size_t count) {
  {
    std::lock_guard lock(mutex_);
    const size_t room = bytes_.size() < capacity_ ? capacity_ - bytes_.size() : 0;
    // With room for 100 and 150 arriving, the first 100 are kept and the overflow is flagged.
    const size_t kept = std::min(room, count);
    for (size_t i = 0; i < kept; ++i) bytes_.push_back({bytes[i], false});
    if (kept < count) overflowSeen_ = true;
  }
  arrived_.notify_one();
}

void ReceiveQueue::arrive(const std::vector<ArrivedByte>& bytes) {
  {
    std::lock_guard lock(mutex_);
    for (const ArrivedByte& arrived : bytes) arriveLocked(arrived.byte, arrived.error);
  }
  arrived_.notify_one();
}

void ReceiveQueue::overflowed() {
  {
    std::lock_guard lock(mutex_);
    overflowSeen_ = true;
  }
  arrived_.notify_one();
}

void ReceiveQueue::deviceGone() {
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
  }
  arrived_.notify_one();
}

bool ReceiveQueue::overflowSeen() const {
  std::lock_guard lock(mutex_);
  return overflowSeen_;
}

bool ReceiveQueue::lineErrorSeen() const {
  std::lock_guard lock(mutex_);
  return lineErrorSeen_;
}

bool ReceiveQueue::isGone() const {
  std::lock_guard lock(mutex_);
  return gone_;
}

size_t ReceiveQueue::capacity() const {
  std::lock_guard lock(mutex_);
  return capacity_;
}

size_t ReceiveQueue::size() const {
  std::lock_guard lock(mutex_);
  return bytes_.size();
}

}  // namespace fixlog
