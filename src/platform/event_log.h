#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/time_source.h"

namespace fixlog {

// Where the event log's lines go: a file written through on the machine, a
// list in tests.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // Appends one line (the sink adds the line end). False when it cannot be
  // written; problem() then says why.
  virtual bool append(std::string_view line) = 0;
  virtual std::string problem() const = 0;
};

// Told of every event as it is written, whether or not the log has a file:
// the stderr lines of a run without a screen, the service manager's status.
class EventListener {
 public:
  virtual ~EventListener() = default;
  // `details` as the log writes them (control bytes escaped).
  virtual void event(std::string_view event, std::string_view details) = 0;
};

// One line per event: the machine's UTC time (ISO 8601), the program clock's
// time, the event and its details. A log that cannot be written is noted and
// otherwise ignored: it never stops recording.
class EventLog {
 public:
  // Until attached (or with LOG = off) the log writes nothing.
  void attach(LogSink& sink, TimeSource& time, Clock& clock);
  void write(std::string_view event, std::string_view details = {});
  // Told of each event from now on; it must outlive the log or be removed.
  void addListener(EventListener& listener) { listeners_.push_back(&listener); }
  // Why the log could not be written, from the first failure on; empty while it works.
  const std::string& trouble() const { return trouble_; }
  void noteTrouble(std::string why);

  // «2026-12-24T03:05:11.123Z».
  static std::string isoUtc(int64_t utcMicros);

 private:
  LogSink* sink_ = nullptr;
  TimeSource* time_ = nullptr;
  Clock* clock_ = nullptr;
  std::string trouble_;
  std::vector<EventListener*> listeners_;
};

}  // namespace fixlog
