#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "recorder/recorder.h"
#include "state/screen_layout.h"

namespace fixlog {

enum class KeyPollOutcome { continueLoop, restartLoop, terminate };

// A command key's line on the status screen's key rows, and where it stands.
struct KeyHelp {
  std::string_view text;
  ScreenPlace place;
};

// One command key: its code, what a poll does with it, and its help on the
// status screen. The table of them (keyCommands) is the one place a command
// is defined; every other key is typed into the tag field.
struct KeyCommand {
  char code;
  // What the key does when a poll reads it.
  KeyPollOutcome (*act)(Recorder& recorder);
  // It acts before the tag field sees it, so the field's column stays where
  // it is; every other key moves the column on first, as a typed key does.
  bool keepsTagColumn = false;
  // What it does while a tag waits for a good enough fix or for its average;
  // none: it is held, in order with the keys around it, for the polls after
  // the tagged record.
  KeyPollOutcome (*actWhileTagWaitsForQuality)(Recorder& recorder) = nullptr;
  // None: the status screen does not list it.
  std::optional<KeyHelp> help = std::nullopt;
};

std::span<const KeyCommand> keyCommands();
// The command a key read gives; none for every other key. A key is a command
// only as exactly one character: an extended key's two never are.
const KeyCommand* commandOfKey(std::string_view key);

// Reads at most one key and acts on it: a command key by its row in
// keyCommands(), any other in the tag field.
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
