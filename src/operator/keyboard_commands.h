#pragma once

#include "recorder/recorder.h"

namespace fixlog {

enum class KeyPollOutcome { continueLoop, restartLoop, terminate };

// Reads at most one key, once per pass of the acquisition loop, and acts on it.
KeyPollOutcome pollKeyboard(Recorder& recorder);
// ^X: close and reopen the serial channel.
void reopenSerialPort(Recorder& recorder);
// ^P: close the channel and wait, polling the keyboard, for the next ^P.
void pauseRecording(Recorder& recorder);

}  // namespace fixlog
