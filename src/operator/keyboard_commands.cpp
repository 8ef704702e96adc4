#include "operator/keyboard_commands.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "console/keys.h"
#include "operator/remote_commands.h"
#include "operator/tag_editor.h"
#include "recorder/settings_line.h"
#include "state/screen_layout.h"

namespace fixlog {

namespace {

constexpr float kRemindEvery = 32000;  // polls between the pause reminder tones
constexpr int64_t kPausePollMicros = 2'000;
// Ctrl+Z ends at once when no sentence came for this long.
constexpr int64_t kQuietForCtrlZMicros = 1'000'000;

bool is(const std::string& key, char code) {
  return key == keys::single(code);
}

}  // namespace

void reopenSerialPort(Recorder& recorder) {
  Console& console = recorder.io.console;
  console.locate(kClosingPortNotice.row, kClosingPortNotice.column);
  console.print("Closing COM Port Connection...                  ");
  recorder.link.close();
  console.bell();
  recorder.link.open();
  recorder.log.write("ctrl-x", recorder.config.serialPort + " closed and opened again");
  showSerialSettings(recorder.io.console, recorder.config);
  recorder.state.keys.serialReopened = true;
}

void pauseRecording(Recorder& recorder) {
  Console& console = recorder.io.console;
  RecorderState& state = recorder.state;
  console.place(kPausedNotice);
  console.print("   ***** Paused *****   ");
  recorder.log.write("pause");
  recorder.dataFile.syncQuality();  // nothing is written while paused
  recorder.link.close();
  // The wait reads one key per poll, at one poll every 2 ms, but does not wake
  // for each: it waits for a key, at most until the poll that reminds, and
  // then counts the polls that would have found nothing in that time.
  TimeSource& time = recorder.io.time;
  std::string key = console.pollKey();
  for (;;) {
    state.keys.pausePollCount = state.keys.pausePollCount + 1;
    if (state.keys.pausePollCount == kRemindEvery) {
      if (recorder.config.soundOn == "Y") {
        recorder.io.tones.tone(700, 1);
        recorder.io.tones.tone(1200, 2);
        recorder.io.tones.tone(700, 2);
        // Nothing else runs in the pause to start the queued ones.
        recorder.io.tones.waitUntilLastStarted();
      }
      state.keys.pausePollCount = 0;
    }
    if (is(key, keys::kCtrlP)) break;
    recorder.io.interrupts.checkpoint();
    const auto pollsToReminder = static_cast<int64_t>(kRemindEvery - state.keys.pausePollCount);
    const int64_t start = time.monotonicMicros();
    key = console.waitKeyFor(pollsToReminder * kPausePollMicros);
    // The poll that reads the key (or reminds) is the next one counted; the
    // ones before it found nothing.
    const int64_t waited = time.monotonicMicros() - start;
    const int64_t polls =
        key.empty() ? pollsToReminder
                    : std::clamp<int64_t>((waited + kPausePollMicros - 1) / kPausePollMicros, 1,
                                          pollsToReminder);
    state.keys.pausePollCount = state.keys.pausePollCount + static_cast<float>(polls - 1);
  }
  recorder.log.write("resume");
  recorder.link.open();
  console.locate(kPausedNoticeClearing.row, kPausedNoticeClearing.column);
  console.print(blanksOver(kPausedNoticeClearing));
  recorder.dataFile.endLine();
  recorder.state.position.fixUtcTime.clear();  // the line it ends took no time
  // The pause is no silence of the receiver's.
  state.sampling.lineOpen = false;
  state.sampling.lastLineMicros = state.sampling.lastSentenceMicros = time.monotonicMicros();
}

int64_t terminateDeadline(const KeyState& keys) {
  return keys.terminateRequestedMicros + kCtrlZWaitMicros;
}

namespace {

// Ctrl+Z ends at once unless a record is half written, its time must come
// from the time sentence and sentences are coming: then it waits for the
// record's end. Under STAMP = position a line whose last group has its own
// time is ended with that time at once (endOpenRecord).
bool endsAtOnce(Recorder& recorder) {
  const SamplingState& sampling = recorder.state.sampling;
  return recorder.state.intake.lastWasTime || !sampling.lineOpen ||
         (recorder.recordStamp == RecordStamp::position &&
          recorder.state.position.fixUtcTime.size() == 6) ||
         recorder.io.time.monotonicMicros() - sampling.lastSentenceMicros >= kQuietForCtrlZMicros;
}

// A deferred Ctrl+Z ends the program at the poll after the next sentence,
// or once it has waited kCtrlZWaitMicros for one that does not come.
bool deferredEndDue(Recorder& recorder) {
  const RecorderState& state = recorder.state;
  return state.sampling.sentencesRead != state.keys.terminateRequestedAtSentence ||
         !state.sampling.lineOpen ||
         recorder.io.time.monotonicMicros() >= terminateDeadline(state.keys);
}

}  // namespace

KeyPollOutcome pollWaitingKeys(Recorder& recorder) {
  for (;;) {
    const KeyPollOutcome outcome = pollKeyboard(recorder);
    if (outcome != KeyPollOutcome::continueLoop) return outcome;
    const RecorderState& state = recorder.state;
    if (state.tag.pending || state.keys.terminateRequested) return outcome;
    if (state.keys.heldKeys.empty() && !recorder.io.console.keyWaiting()) return outcome;
  }
}

namespace {

// A tag that waits for a good enough fix (MINFIX, MAXHDOP) or for the fixes
// of its average may wait for minutes.
bool tagHeldByQuality(const RecorderState& state) {
  return state.tag.pending && (state.quality.waiting || state.quality.averaging);
}

// ---- what each command key does

// The pause, and after it the time sentence's watch afresh.
KeyPollOutcome pauseAndResume(Recorder& recorder) {
  pauseRecording(recorder);
  recorder.state.timeWatch.restart();
  return KeyPollOutcome::continueLoop;
}

// ^P: the pause; the tag field then takes an empty key (its slot at the
// column emptied, nothing shown).
KeyPollOutcome pauseKey(Recorder& recorder) {
  pauseAndResume(recorder);
  typeTagKey(recorder, "");
  return KeyPollOutcome::continueLoop;
}

// ^X: the loop starts again at its entry, keeping its counters.
KeyPollOutcome reopenKey(Recorder& recorder) {
  reopenSerialPort(recorder);
  return KeyPollOutcome::restartLoop;
}

// ^Z: the end, at once or at the poll after the record in progress ends;
// a deferred end shows as a blank typed into the tag field.
KeyPollOutcome terminateKey(Recorder& recorder) {
  if (endsAtOnce(recorder)) return KeyPollOutcome::terminate;
  RecorderState& state = recorder.state;
  state.keys.terminateRequested = true;
  state.keys.terminateRequestedMicros = recorder.io.time.monotonicMicros();
  state.keys.terminateRequestedAtSentence = state.sampling.sentencesRead;
  typeTagKey(recorder, " ");
  return KeyPollOutcome::continueLoop;
}

// ^Z while the tag waits for its quality: the tag is given up, and said so.
KeyPollOutcome dropTagAndTerminate(Recorder& recorder) {
  RecorderState& state = recorder.state;
  recorder.log.write("tag", "\"" + state.tag.message + "\" dropped: Ctrl+Z while it waited for " +
                                (state.quality.averaging ? "its average" : "a good enough fix"));
  state.tag.pending = false;
  return KeyPollOutcome::terminate;
}

KeyPollOutcome enterKey(Recorder& recorder) {
  enterTag(recorder);
  return KeyPollOutcome::continueLoop;
}

// One row a key. The status screen lists the helps at their places.
constexpr KeyCommand kKeyCommands[] = {
    {.code = keys::kCtrlP,
     .act = pauseKey,
     .actWhileTagWaitsForQuality = pauseAndResume,
     .help = KeyHelp{"^P  to pause/restore program", kPauseKeyHelp}},
    {.code = keys::kCtrlX,
     .act = reopenKey,
     .keepsTagColumn = true,
     .help = KeyHelp{"^X  to re-initialize COM port", kReopenKeyHelp}},
    {.code = keys::kCtrlZ,
     .act = terminateKey,
     .actWhileTagWaitsForQuality = dropTagAndTerminate,
     .help = KeyHelp{"^Z  to terminate program", kTerminateKeyHelp}},
    {.code = keys::kEnter, .act = enterKey},
};

// A lookup finds one row a code, and every row acts.
constexpr bool eachCodeOnceAndEveryRowActs() {
  for (auto row = std::begin(kKeyCommands); row != std::end(kKeyCommands); ++row) {
    if (row->act == nullptr) return false;
    for (auto other = std::begin(kKeyCommands); other != row; ++other) {
      if (other->code == row->code) return false;
    }
  }
  return true;
}
static_assert(eachCodeOnceAndEveryRowActs());

// While a tag waits for its quality, a key with an actWhileTagWaitsForQuality
// (^Z, ^P) acts at once; every other key is held, in order, for the polls
// after the tagged record, as keys wait behind any pending tag.
std::optional<KeyPollOutcome> controlKeysBehindQuality(Recorder& recorder) {
  Console& console = recorder.io.console;
  while (console.keyWaiting()) {
    std::string key = console.pollKey();
    const KeyCommand* command = commandOfKey(key);
    if (command != nullptr && command->actWhileTagWaitsForQuality != nullptr) {
      return command->actWhileTagWaitsForQuality(recorder);
    }
    recorder.state.keys.heldKeys.push_back(std::move(key));
  }
  return std::nullopt;
}

}  // namespace

std::span<const KeyCommand> keyCommands() {
  return kKeyCommands;
}

const KeyCommand* commandOfKey(std::string_view key) {
  if (key.size() != 1) return nullptr;
  const auto row = std::ranges::find(kKeyCommands, key.front(), &KeyCommand::code);
  return row == std::end(kKeyCommands) ? nullptr : &*row;
}

KeyPollOutcome pollKeyboard(Recorder& recorder) {
  RecorderState& state = recorder.state;
  if (state.keys.terminateRequested) {
    return deferredEndDue(recorder) ? KeyPollOutcome::terminate : KeyPollOutcome::continueLoop;
  }
  if (tagHeldByQuality(state)) {
    return controlKeysBehindQuality(recorder).value_or(KeyPollOutcome::continueLoop);
  }
  if (state.tag.pending) return KeyPollOutcome::continueLoop;
  state.tag.message.clear();
  if (typeHandedInTag(recorder)) return KeyPollOutcome::continueLoop;
  Console& console = recorder.io.console;
  std::string key;
  if (!state.keys.heldKeys.empty()) {
    key = std::move(state.keys.heldKeys.front());
    state.keys.heldKeys.erase(state.keys.heldKeys.begin());
  } else if (console.keyWaiting()) {
    key = console.pollKey();
  }
  if (key.empty()) return KeyPollOutcome::continueLoop;
  const KeyCommand* command = commandOfKey(key);
  if (command == nullptr || !command->keepsTagColumn) advanceTagColumn(state.tag, key);
  if (command != nullptr) return command->act(recorder);
  typeTagKey(recorder, std::move(key));
  return KeyPollOutcome::continueLoop;
}

}  // namespace fixlog
