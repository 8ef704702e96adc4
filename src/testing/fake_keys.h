#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/key_source.h"
#include "platform/interrupts.h"
#include "platform/time_source.h"

namespace fixlog {

// A keyboard for tests: it hands out the key texts it was given, in order.
// When they run out, pollKey finds nothing and waitKey ends the program as
// the end of input does.
class FakeKeys : public KeySource {
 public:
  FakeKeys() = default;
  FakeKeys(std::initializer_list<std::string> keys) : keys_(keys) {}

  // One key text: a character, or code 0 and a scan code (see keys.h).
  void press(std::string key) { keys_.push_back(std::move(key)); }
  // Each character of the text as a key of its own.
  void type(std::string_view text) {
    for (char c : text) keys_.push_back(std::string(1, c));
  }
  size_t pending() const { return keys_.size(); }
  // A key that arrives once `time` shows `monotonicMicros`; a timed wait for
  // a key sleeps on `time` until then. Keys given this way come after every
  // key pressed at once.
  void pressAt(TimeSource& time, int64_t monotonicMicros, std::string key) {
    time_ = &time;
    timed_.push_back({monotonicMicros, std::move(key)});
  }
  // The clock a timed wait sleeps on. Without one a timed wait that finds
  // no key ends the program as the end of input does, so a test never spins.
  void setTime(TimeSource& time) { time_ = &time; }
  // The requests a wait for a key honours first, as the terminal's does.
  void setInterrupts(const Interrupts& interrupts) { interrupts_ = &interrupts; }
  // Key reads made: polls and waits.
  int reads() const { return reads_; }

  std::string pollKey() override {
    ++reads_;
    releaseDue();
    if (keys_.empty()) return "";
    return take();
  }
  bool keyWaiting() override {
    releaseDue();
    return !keys_.empty();
  }
  // Without timed keys it finds only what was pressed, sleeping the whole
  // time on its clock.
  std::string waitKeyFor(int64_t micros) override {
    ++reads_;
    releaseDue();
    if (!keys_.empty()) return take();
    if (!time_) throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    const int64_t until = time_->monotonicMicros() + micros;
    if (!timed_.empty() && timed_.front().first <= until) {
      time_->sleepMicros(timed_.front().first - time_->monotonicMicros());
    } else {
      time_->sleepMicros(until - time_->monotonicMicros());
    }
    releaseDue();
    return keys_.empty() ? "" : take();
  }
  std::string waitKey() override {
    if (interrupts_) interrupts_->checkpoint();
    if (keys_.empty()) throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    return take();
  }

 private:
  const Interrupts* interrupts_ = nullptr;
  std::string take() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void releaseDue() {
    while (time_ && !timed_.empty() && timed_.front().first <= time_->monotonicMicros()) {
      keys_.push_back(std::move(timed_.front().second));
      timed_.pop_front();
    }
  }

  std::deque<std::string> keys_;
  std::deque<std::pair<int64_t, std::string>> timed_;
  TimeSource* time_ = nullptr;
  int reads_ = 0;
};

}  // namespace fixlog
