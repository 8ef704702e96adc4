#pragma once

#include <cstdint>

#include "platform/time_source.h"

namespace fixlog {

// A time source for the serial tests: time stands still until something
// sleeps, and a sleep moves it on at once.
class SerialTestTime : public TimeSource {
 public:
  int64_t localMicros() override { return now_; }
  int64_t monotonicMicros() override { return now_; }
  void sleepMicros(int64_t micros) override {
    if (micros > 0) now_ += micros;
    ++sleeps_;
  }
  bool setSystemUtcMicros(int64_t) override { return false; }

  int64_t elapsedMicros() const { return now_ - start_; }
  int sleeps() const { return sleeps_; }

 private:
  static constexpr int64_t kStart = 1'000'000'000;
  int64_t start_ = kStart;
  int64_t now_ = kStart;
  int sleeps_ = 0;
};

}  // namespace fixlog
