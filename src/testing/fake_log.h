#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/event_log.h"

namespace fixlog {

// The event log's lines kept in memory; `failing` makes every append fail.
class FakeLogSink : public LogSink {
 public:
  bool append(std::string_view line) override {
    if (failing) return false;
    lines.emplace_back(line);
    return true;
  }
  std::string problem() const override { return "No space left on device"; }

  // The lines without their two time stamps: the event and its details.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      size_t first = line.find(' ');
      size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      out.push_back(second == std::string::npos ? line : line.substr(second + 1));
    }
    return out;
  }

  std::vector<std::string> lines;
  bool failing = false;
};

}  // namespace fixlog
