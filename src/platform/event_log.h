#pragma once

#include <string>
#include <string_view>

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

// One line per event: the machine's UTC time (ISO 8601), the program clock's
// time, the event and its details. A log that cannot be written is noted and
// otherwise ignored: it never stops recording.
class EventLog {
 public:
  // Until attached (or with LOG = off) the log writes nothing.
  void attach(LogSink& sink, TimeSource& time, Clock& clock);
  void write(std::string_view event, std::string_view details = {});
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
};

}  // namespace fixlog
