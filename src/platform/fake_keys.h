#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/interrupts.h"
#include "platform/key_source.h"

namespace fixlog {

// A keyboard for tests: it hands out the key texts it was given, in order.
// When they run out, pollKey finds nothing and waitKey ends the program as
// the end of input does.
class FakeKeys : public KeySource {
 public:
  FakeKeys() = default;
  FakeKeys(std::initializer_list<std::string> keys) : keys_(keys) {}

  // One key text: a character, or code 0 and a scan code (see keys.h).
  void press(std::string key) { keys_.push_back(std::move(key)); }
  // Each character of the text as a key of its own.
  void type(std::string_view text) {
    for (char c : text) keys_.push_back(std::string(1, c));
  }
  size_t pending() const { return keys_.size(); }

  std::string pollKey() override {
    if (keys_.empty()) return "";
    return take();
  }
  std::string waitKey() override {
    if (keys_.empty()) throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    return take();
  }

 private:
  std::string take() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  std::deque<std::string> keys_;
};

}  // namespace fixlog
