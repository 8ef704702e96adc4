#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupts.h"
#include "receiver/channel.h"
#include "state/operation_error.h"

namespace fixlog {

// A channel for tests, fed with whole lines. It records the opens and closes
// made on it and can fail a chosen call: failOpen/failRead/failClose take the
// call's number, counted from 1 over the channel's life, and the message to
// raise. When its lines run out a read ends the program with
// ProgramEnd{inputEnded}, so a test that reads too far stops instead of hanging.
class FakeChannel : public Channel {
 public:
  FakeChannel() = default;
  explicit FakeChannel(std::vector<std::string> lines) : lines_(lines.begin(), lines.end()) {}

  void feed(std::string line) { lines_.push_back(std::move(line)); }
  void failOpen(int call, std::string message) { openFailures_[call] = std::move(message); }
  void failRead(int call, std::string message) { readFailures_[call] = std::move(message); }
  void failClose(int call, std::string message) { closeFailures_[call] = std::move(message); }

  // What was done
  std::vector<std::string> openTexts;  // every open attempted, in order
  int opens = 0;                       // opens that succeeded
  int closes = 0;                      // closes that succeeded on an open channel
  int releases = 0;
  int reads = 0;  // reads attempted
  size_t linesLeft() const { return lines_.size(); }

  void open(std::string_view openText) override {
    openTexts.emplace_back(openText);
    raiseIfChosen(openFailures_, static_cast<int>(openTexts.size()));
    if (open_) throw OperationError(failure::kFileAlreadyOpen);
    open_ = true;
    ++opens;
  }
  std::string readLine() override {
    raiseIfChosen(readFailures_, ++reads);
    if (lines_.empty()) throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  // Without waiting: the lines fed so far, then nothing (ready later when
  // fed), and `onTake` runs before each take (the clock moved, say).
  std::optional<std::string> takeLine() override {
    if (onTake) onTake();
    if (lines_.empty()) return std::nullopt;
    return readLine();
  }
  std::function<void()> onTake;
  void close() override {
    if (!open_) return;
    raiseIfChosen(closeFailures_, ++closeCalls_);
    open_ = false;
    ++closes;
  }
  void release() override {
    open_ = false;
    ++releases;
  }
  bool isOpen() const override { return open_; }

 private:
  static void raiseIfChosen(const std::map<int, std::string>& failures, int call) {
    if (auto it = failures.find(call); it != failures.end()) throw OperationError(it->second);
  }

  std::deque<std::string> lines_;
  std::map<int, std::string> openFailures_, readFailures_, closeFailures_;
  bool open_ = false;
  int closeCalls_ = 0;
};

}  // namespace fixlog
