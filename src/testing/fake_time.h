#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/thread_safety.h"
#include "platform/time_source.h"

namespace fixlog {

// A machine clock for tests: nothing moves unless the test (or a sleep)
// moves it. Local civil time and monotonic time are kept apart so a test can
// jump the one without the other. Requests to set the machine's clock are
// recorded and applied to the fake only; the real clock is never touched.
// Safe to use from several threads.
class FakeTimeSource : public TimeSource {
 public:
  FakeTimeSource() = default;
  explicit FakeTimeSource(int64_t localMicros) : local_(localMicros) {}

  int64_t localMicros() override {
    MutexLock lock(mutex_);
    return local_;
  }
  // Local time less the zone offset, as a real machine's UTC clock.
  int64_t utcMicros() override {
    MutexLock lock(mutex_);
    return local_ - zoneOffset_;
  }
  int64_t monotonicMicros() override {
    MutexLock lock(mutex_);
    return monotonic_;
  }
  // Advances both clocks by `micros` (a negative sleep counts as none), then
  // runs the sleep hook, if any, with the time slept.
  void sleepMicros(int64_t micros) override {
    std::function<void(int64_t)> hook;
    {
      MutexLock lock(mutex_);
      if (micros < 0) micros = 0;
      local_ += micros;
      monotonic_ += micros;
      totalSlept_ += micros;
      ++sleeps_;
      hook = sleepHook_;
    }
    if (hook) hook(micros);
  }
  // Records the request. When accepted (the default), the fake's local time
  // becomes `utcMicros` plus the zone offset, as a real machine's would.
  bool setSystemUtcMicros(int64_t utcMicros) override {
    MutexLock lock(mutex_);
    systemSets_.push_back(utcMicros);
    if (!acceptSystemSet_) return false;
    local_ = utcMicros + zoneOffset_;
    return true;
  }

  // The local time from its fields: year, month 1..12, day 1..31, hour,
  // minute, second and microseconds.
  void setLocal(int year, int month, int day, int hour, int minute, int second,
                int64_t micros = 0) {
    setLocalMicros(civilMicros(year, month, day, hour, minute, second, micros));
  }
  void setLocalMicros(int64_t micros) {
    MutexLock lock(mutex_);
    local_ = micros;
  }
  void setMonotonicMicros(int64_t micros) {
    MutexLock lock(mutex_);
    monotonic_ = micros;
  }
  // Time passing: both clocks move on, without counting as a sleep.
  void advance(int64_t micros) {
    MutexLock lock(mutex_);
    local_ += micros;
    monotonic_ += micros;
  }

  // The machine's zone: local time minus UTC, used when a system set is applied.
  void setZoneOffsetMicros(int64_t micros) {
    MutexLock lock(mutex_);
    zoneOffset_ = micros;
  }
  // false: the machine refuses to be set (no privilege), as most test runs would.
  void acceptSystemSet(bool accept) {
    MutexLock lock(mutex_);
    acceptSystemSet_ = accept;
  }
  // Every UTC instant the program asked the machine's clock to take, in order.
  std::vector<int64_t> systemSetRequests() {
    MutexLock lock(mutex_);
    return systemSets_;
  }

  // Called after every sleep, outside the fake's lock, so a test can make
  // things happen while the program waits (a key arrives, a line comes in).
  void setSleepHook(std::function<void(int64_t slept)> hook) {
    MutexLock lock(mutex_);
    sleepHook_ = std::move(hook);
  }
  int64_t totalSleptMicros() {
    MutexLock lock(mutex_);
    return totalSlept_;
  }
  int sleepCount() {
    MutexLock lock(mutex_);
    return sleeps_;
  }

 private:
  mutable Mutex mutex_;
  // Fixed starting points, so a test that does not set them still sees a
  // stable date; the monotonic count does not start at 0 so that "no time
  // yet" and "time zero" cannot be confused.
  int64_t local_ GUARDED_BY(mutex_) = civilMicros(1996, 2, 14, 14, 35, 20);
  int64_t monotonic_ GUARDED_BY(mutex_) = 1'000'000'000;
  int64_t zoneOffset_ GUARDED_BY(mutex_) = 0;
  bool acceptSystemSet_ GUARDED_BY(mutex_) = true;
  std::vector<int64_t> systemSets_ GUARDED_BY(mutex_);
  std::function<void(int64_t)> sleepHook_ GUARDED_BY(mutex_);
  int64_t totalSlept_ GUARDED_BY(mutex_) = 0;
  int sleeps_ GUARDED_BY(mutex_) = 0;
};

}  // namespace fixlog
