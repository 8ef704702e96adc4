#pragma once

#include <cstdint>

#include "recorder/recorder.h"

namespace fixlog {

enum class KeyPollOutcome { continueLoop, restartLoop, terminate };

// Reads at most one key and acts on it.
KeyPollOutcome pollKeyboard(Recorder& recorder);
// Once per pass of the acquisition loop: every key waiting goes through
// pollKeyboard in turn, until one leaves the loop, a tag waits to be
// written (the keys after it wait for the record) or a Ctrl+Z is deferred.
KeyPollOutcome pollWaitingKeys(Recorder& recorder);
// A deferred ^Z waits this long at most for the time sentence that ends the
// record in progress; then the line is ended without one.
inline constexpr int64_t kCtrlZWaitMicros = 2'000'000;
// When a deferred ^Z ends the program at the latest (monotonic micros).
int64_t terminateDeadline(const KeyState& keys);

// ^X: close and reopen the serial channel.
void reopenSerialPort(Recorder& recorder);
// ^P: close the channel and wait, polling the keyboard, for the next ^P.
void pauseRecording(Recorder& recorder);

}  // namespace fixlog
