#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace fixlog {

// An output file that counts the line ends (LF) it has passed on, into a
// counter its owner keeps, so the lines of a file can be numbered by whoever
// writes beside it. A write that fails counts nothing.
class LineCountingFile : public OutputFile {
 public:
  LineCountingFile(std::unique_ptr<OutputFile> file, uint64_t& lines)
      : file_(std::move(file)), lines_(lines) {}
  void write(std::string_view bytes) override {
    file_->write(bytes);
    lines_ += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  }
  void sync() override { file_->sync(); }
  // The data file's lines are never rewritten: what is counted stays counted.
  void rewriteFrom(uint64_t, std::string_view) override {
    throw std::logic_error("a data file line is rewritten");
  }
  void close() override { file_->close(); }
  bool discardIfUnwritten() override { return file_->discardIfUnwritten(); }
  bool anyWritten() const override { return file_->anyWritten(); }

 private:
  std::unique_ptr<OutputFile> file_;
  uint64_t& lines_;
};

}  // namespace fixlog
