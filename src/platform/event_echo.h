#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/event_log.h"
#include "platform/event_wait.h"
#include "platform/time_source.h"

namespace fixlog {

// The events of a run without a screen, one line each on a sink (stderr,
// which a service manager's journal stamps): the event and its details as
// the event log writes them. Lines that follow the receiver's fix ("fix",
// "quality") go out at most once a minute: one that comes sooner is held,
// replaced by a later one of its kind, and goes when its minute is up (the
// program's wait wakes for it) or before the end's line, so the last line of
// a kind always tells the state that holds.
class EventEcho : public EventListener, public WatchedInput {
 public:
  static constexpr int64_t kFixLineMicros = 60'000'000;

  EventEcho(LogSink& sink, TimeSource& time) : sink_(sink), time_(time) {}

  void event(std::string_view event, std::string_view details) override;

  int watchedDescriptor() const override { return -1; }
  int64_t serviceDueInMicros() const override;
  void service() override;
  bool hasInput() const override { return false; }

 private:
  // One kind of line that is held to once a minute.
  struct Paced {
    std::string_view event;
    bool shownOnce = false;
    int64_t shownMicros = 0;
    std::string held;  // empty: nothing waits
  };
  void send(const std::string& line);
  void sendHeld(Paced& paced, int64_t now);

  LogSink& sink_;
  TimeSource& time_;
  Paced paced_[2] = {{"fix", false, 0, {}}, {"quality", false, 0, {}}};
};

}  // namespace fixlog
