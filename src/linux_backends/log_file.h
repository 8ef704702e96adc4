#pragma once

#include <string>
#include <string_view>

#include "platform/event_log.h"

namespace fixlog {

// The event log on disk: opened for appending (created if need be), each line
// written in one write and made durable at once, like a data file's lines.
class LogFile : public LogSink {
 public:
  explicit LogFile(const std::string& path);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool append(std::string_view line) override;
  std::string problem() const override { return problem_; }

  // The open log's descriptor (-1 when it could not be opened).
  int descriptor() const { return fd_; }
  // Whether the log is the file `path` names.
  bool isFile(const std::string& path) const;
  // Closes the log for good: nothing more is written, and `reason` is the
  // problem reported.
  void refuse(const std::string& reason);

 private:
  std::string path_;
  int fd_ = -1;
  std::string problem_;
};

// Lines on an inherited descriptor (stderr) that the program shares and must
// not make non-blocking: a line goes out only when the descriptor can take it
// at once (a pipe or socket nobody reads is never waited for); one it cannot
// take is dropped and counted, and the next line that goes out says how many.
class StreamSink : public LogSink {
 public:
  explicit StreamSink(int fd) : fd_(fd) {}
  bool append(std::string_view line) override;
  std::string problem() const override { return {}; }

 private:
  int fd_;
  unsigned dropped_ = 0;
};

}  // namespace fixlog
