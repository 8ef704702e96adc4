#pragma once

#include <cstdint>
#include <vector>

#include "platform/thread_safety.h"
#include "platform/time_source.h"
#include "platform/tone_sink.h"

namespace fixlog {

// A tone heard by FakeToneSink: its frequency, its length and the monotonic
// time at which it started.
struct PlayedTone {
  int hertz;
  int64_t micros;
  int64_t startedAt;
  bool operator==(const PlayedTone&) const = default;
};

// A tone sink for tests: records what would have been heard, timed by the
// TimeSource it is given (normally the test's FakeTimeSource).
class FakeToneSink : public ToneSink {
 public:
  explicit FakeToneSink(TimeSource& time) : time_(time) {}

  void play(int hertz, int64_t micros) override {
    int64_t now = time_.monotonicMicros();
    MutexLock lock(mutex_);
    events_.push_back({true, {hertz, micros, now}});
  }
  void silence() override {
    int64_t now = time_.monotonicMicros();
    MutexLock lock(mutex_);
    events_.push_back({false, {0, 0, now}});
  }

  std::vector<PlayedTone> plays() const {
    MutexLock lock(mutex_);
    std::vector<PlayedTone> plays;
    for (const Event& event : events_) {
      if (event.isPlay) plays.push_back(event.tone);
    }
    return plays;
  }
  std::vector<int> hertzPlayed() const {
    std::vector<int> hertz;
    for (const PlayedTone& tone : plays()) hertz.push_back(tone.hertz);
    return hertz;
  }
  // The monotonic times of every silence() call.
  std::vector<int64_t> silences() const {
    MutexLock lock(mutex_);
    std::vector<int64_t> times;
    for (const Event& event : events_) {
      if (!event.isPlay) times.push_back(event.tone.startedAt);
    }
    return times;
  }
  // Whether a tone would be heard at monotonic time `at`: the last request made
  // by then was a tone that has not yet run its length.
  bool soundingAt(int64_t at) const {
    MutexLock lock(mutex_);
    const Event* last = nullptr;
    for (const Event& event : events_) {
      if (event.tone.startedAt <= at) last = &event;
    }
    return last != nullptr && last->isPlay && at < last->tone.startedAt + last->tone.micros;
  }
  void clear() {
    MutexLock lock(mutex_);
    events_.clear();
  }

 private:
  TimeSource& time_;
  struct Event {
    bool isPlay;  // else a silence, whose time is tone.startedAt
    PlayedTone tone;
  };
  mutable Mutex mutex_;
  std::vector<Event> events_ GUARDED_BY(mutex_);  // in the order the requests came
};

}  // namespace fixlog
