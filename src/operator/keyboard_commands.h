#pragma once

#include "recorder/recorder.h"

namespace fixlog {

enum class KeyPollOutcome { continueLoop, restartLoop, terminate };

// Reads at most one key and acts on it.
KeyPollOutcome pollKeyboard(Recorder& recorder);
// Once per pass of the acquisition loop: every key waiting goes through
// pollKeyboard in turn, until one leaves the loop, a tag waits to be
// written (the keys after it wait for the record) or a Ctrl+Z is deferred.
KeyPollOutcome pollWaitingKeys(Recorder& recorder);
// ^X: close and reopen the serial channel.
void reopenSerialPort(Recorder& recorder);
// ^P: close the channel and wait, polling the keyboard, for the next ^P.
void pauseRecording(Recorder& recorder);

}  // namespace fixlog
