#include "operator/keyboard_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/keys.h"
#include "operator/remote_commands.h"
#include "operator/tag_editor.h"
#include "setup/status_screen.h"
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

namespace {

// Ctrl+Z ends at once unless a record is half written and sentences are
// coming: then it waits for the record's end at the next pass.
bool endsAtOnce(Recorder& recorder) {
  const SamplingState& sampling = recorder.state.sampling;
  return recorder.state.intake.lastSentenceId == timeSentenceId(recorder.timeSentence) ||
         !sampling.lineOpen ||
         recorder.io.time.monotonicMicros() - sampling.lastSentenceMicros >= kQuietForCtrlZMicros;
}

}  // namespace

KeyPollOutcome pollWaitingKeys(Recorder& recorder) {
  for (;;) {
    const KeyPollOutcome outcome = pollKeyboard(recorder);
    if (outcome != KeyPollOutcome::continueLoop) return outcome;
    const RecorderState& state = recorder.state;
    if (state.tag.pending || state.keys.terminateRequested) return outcome;
    if (!recorder.io.console.keyWaiting()) return outcome;
  }
}

KeyPollOutcome pollKeyboard(Recorder& recorder) {
  RecorderState& state = recorder.state;
  if (state.keys.terminateRequested) return KeyPollOutcome::terminate;
  if (state.tag.pending) return KeyPollOutcome::continueLoop;
  state.tag.message.clear();
  if (typeHandedInTag(recorder)) return KeyPollOutcome::continueLoop;
  Console& console = recorder.io.console;
  std::string key = console.keyWaiting() ? console.pollKey() : std::string();
  if (is(key, keys::kCtrlX)) {
    reopenSerialPort(recorder);
    return KeyPollOutcome::restartLoop;
  }
  if (key.empty()) return KeyPollOutcome::continueLoop;
  advanceTagColumn(state.tag, key);
  if (is(key, keys::kCtrlP)) {
    pauseRecording(recorder);
    state.timeWatch.restart();
    key.clear();
  }
  if (is(key, keys::kCtrlZ)) {
    if (endsAtOnce(recorder)) return KeyPollOutcome::terminate;
    state.keys.terminateRequested = true;
    key.assign(1, ' ');  // assign, not operator=: GCC 12 warns falsely on the latter
  }
  if (is(key, keys::kEnter)) {
    enterTag(recorder);
    return KeyPollOutcome::continueLoop;
  }
  typeTagKey(recorder, key);
  return KeyPollOutcome::continueLoop;
}

}  // namespace fixlog
