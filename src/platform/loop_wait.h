#pragma once

#include <cstdint>

namespace fixlog {

// What ended a wait of the recording loop.
enum class Woken { receiver, input, timeOut };

// The recording loop's one wait, as the loop sees it: EventWait in the
// program, the scripted receiver in tests.
class LoopWait {
 public:
  static constexpr int64_t kForever = INT64_MAX;
  virtual ~LoopWait() = default;
  // Blocks until `receiverFd` (unless -1) is readable or has hung up,
  // `timeoutMicros` have passed, a break or stop is requested (throws
  // ProgramEnd) or, when `inputWakes`, a watched input has something (a
  // decoded key; one that has something already ends it at once).
  // Meanwhile it serves the watched inputs as they come due: the keyboard's
  // bytes are decoded, queued tones started, paced screen frames sent.
  virtual Woken wait(int receiverFd, int64_t timeoutMicros, bool inputWakes) = 0;
};

}  // namespace fixlog
