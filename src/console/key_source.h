#pragma once

#include <cstdint>
#include <string>

namespace fixlog {

// Keys as the program sees them: a one-character text for a key with a
// character code (printable, Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl+letter
// 1..26), or code 0 followed by the PC scan code for keys without one.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key typed, or the empty text when none is waiting. Never waits.
  virtual std::string pollKey() = 0;
  // Whether a key is waiting to be read, without taking it or waiting.
  virtual bool keyWaiting() = 0;
  // Waits for the next key. Calls Interrupts::checkpoint while it waits, so it
  // may throw ProgramEnd; throws ProgramEnd{inputEnded} when input has ended.
  virtual std::string waitKey() = 0;
  // The next key, waiting at most about `micros` for one: the empty text when
  // none came. A break or stop ends the wait at once (ProgramEnd); the end of
  // input does not shorten it.
  virtual std::string waitKeyFor(int64_t micros) = 0;
};

}  // namespace fixlog
