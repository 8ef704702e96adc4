/*
 * Builds one line per event for the sink and passes the same escaped details to the listeners. The
 * sink and both clocks arrive together through attach, so write tests only sink_ before using all
 * three. A failed append is kept as trouble and the listeners are still told.
 */
#include "platform/event_log.h"

#include <cstdio>

#include "state/text_ops.h"

namespace fixlog {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero. For -1 microsecond it
// gives day -1, leaving kMicrosPerDay - 1 within the day, so isoUtc prints 23:59:59.999 of the day
// before instead of negative fields.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void EventLog::attach(LogSink& sink, TimeSource& time, Clock& clock) {
  sink_ = &sink;
  time_ = &time;
  clock_ = &clock;
}

void EventLog::noteTrouble(std::string why) {
  // Later failures don't replace the first reason.
  if (trouble_.empty()) trouble_ = std::move(why);
}

std::string EventLog::isoUtc(int64_t utcMicros) {
  const int64_t days = floorDiv(utcMicros, kMicrosPerDay);
  const int64_t inDay = utcMicros - days * kMicrosPerDay;
  const CivilDate date = civilFromDays(days);
  const int64_t seconds = inDay / kMicrosPerSecond;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                date.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), static_cast<int>(inDay % kMicrosPerSecond / 1000));
  return text;
}

void EventLog::write(std::string_view event, std::string_view details) {
  if (!sink_ && listeners_.empty()) return;
  // One event, one line, whatever the details hold: a received sentence may
  // bring any byte, so control bytes are written escaped.
  const std::string escaped = text::withControlsEscaped(details);
  if (sink_) {
    std::string line = isoUtc(time_->utcMicros()) + " " + clock_->timeText() + " ";
    line += event;
    if (!escaped.empty()) line += " ";
    line += escaped;
    if (!sink_->append(line)) noteTrouble(sink_->problem());
  }
  for (EventListener* listener : listeners_) listener->event(event, escaped);
}

}  // namespace fixlog
