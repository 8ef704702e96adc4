#pragma once

#include <atomic>

namespace fixlog {

// Thrown out of a wait when the program must end at once: a break request
// (Ctrl+C in a question, Ctrl+\, SIGINT), a stop (SIGTERM, SIGHUP), or the end
// of keyboard input while a question waits. Not an OperationError: no handler
// traps it.
struct ProgramEnd {
  enum class Kind { breakRequest, stop, inputEnded };
  Kind kind;
};

// Requests that arrive beside the program (signals, the terminal) and take
// effect the next time the program waits. Safe to set from any thread.
class Interrupts {
 public:
  void requestBreak() { break_.store(true); }
  void requestStop() { stop_.store(true); }
  // Once a break has been acted on, the exit prompt still waits for its key.
  void clearBreak() { break_.store(false); }
  bool breakRequested() const { return break_.load(); }
  bool stopRequested() const { return stop_.load(); }
  // Throws ProgramEnd when a request is pending. Every wait calls it at least
  // every 50 ms.
  void checkpoint() const {
    if (stop_.load()) throw ProgramEnd{ProgramEnd::Kind::stop};
    if (break_.load()) throw ProgramEnd{ProgramEnd::Kind::breakRequest};
  }

 private:
  std::atomic<bool> break_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace fixlog
