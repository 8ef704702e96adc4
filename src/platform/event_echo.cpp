/*
 * Passes events to the sink as lines, pacing some kinds. A paced line waits in held until sendHeld
 * sends it and restarts its minute. That happens in event(), or in service() once
 * serviceDueInMicros() is down to 0.
 */
#include "platform/event_echo.h"

#include <algorithm>

namespace fixlog {

void EventEcho::send(const std::string& line) {
  // A stderr nobody reads must not stop recording: a line it cannot take is
  // dropped by the sink, and the event log still has it.
  sink_.append(line);
}

void EventEcho::sendHeld(Paced& paced, int64_t now) {
  send(paced.held);
  paced.held.clear();
  paced.shownOnce = true;
  paced.shownMicros = now;
}

void EventEcho::event(std::string_view event, std::string_view details) {
  std::string line(event);
  if (!details.empty()) line += " " + std::string(details);
  const int64_t now = time_.monotonicMicros();
  if (event == "end") {
    for (Paced& paced : paced_) {
      if (!paced.held.empty()) sendHeld(paced, now);
    }
  }
  for (Paced& paced : paced_) {
    if (event != paced.event) continue;
    paced.held = std::move(line);
    // Without shownOnce, the initial shownMicros of 0 would delay the first line on a clock still
    // under a minute.
    if (!paced.shownOnce || now - paced.shownMicros >= kFixLineMicros) sendHeld(paced, now);
    return;
  }
  send(line);
}

int64_t EventEcho::serviceDueInMicros() const {
  int64_t due = kNoDeadline;
  const int64_t now = time_.monotonicMicros();
  for (const Paced& paced : paced_) {
    if (paced.held.empty()) continue;
    // Shown at 0 s and asked at 2 s, this gives 58 s; an overdue line gives 0.
    due = std::min(due, std::max<int64_t>(0, paced.shownMicros + kFixLineMicros - now));
  }
  return due;
}

void EventEcho::service() {
  const int64_t now = time_.monotonicMicros();
  for (Paced& paced : paced_) {
    if (!paced.held.empty() && now - paced.shownMicros >= kFixLineMicros) sendHeld(paced, now);
  }
}

}  // namespace fixlog
