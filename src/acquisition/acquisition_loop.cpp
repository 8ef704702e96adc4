#include "acquisition/acquisition_loop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "acquisition/averaged_point.h"
#include "acquisition/clock_sample.h"
#include "acquisition/corrections_line.h"
#include "acquisition/position_record.h"
#include "acquisition/quality_record.h"
#include "acquisition/sentence_intake.h"
#include "acquisition/time_record.h"
#include "acquisition/time_sentence.h"
#include "continuity/recovery.h"
#include "continuity/rotation.h"
#include "operator/keyboard_commands.h"
#include "operator/tag_editor.h"
#include "platform/number_format.h"
#include "recorder/notice_line.h"
#include "setup/status_screen.h"
#include "state/operation_error.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

// The count restarts from 0: a record is then a sampled position followed by
// the next time sentence, whichever comes first from the receiver.
constexpr float kCountRestart = 0;

// After this long without a line the receiver counts as silent.
constexpr int64_t kSilentAfterMicros = 5 * kMicrosPerSecond;

int64_t silentSeconds(TimeSource& time, const SamplingState& sampling) {
  return (time.monotonicMicros() - sampling.lastLineMicros) / kMicrosPerSecond;
}

// A line of any kind ends a silence: the notice goes, the log says how long.
void noteLine(Recorder& recorder) {
  SamplingState& sampling = recorder.state.sampling;
  if (sampling.silenceShown) {
    sampling.silenceShown = false;
    recorder.noticeLine.clear(Notice::noData);
    recorder.log.write("silent", recorder.config.serialPort + " for " +
                                     std::to_string(silentSeconds(recorder.io.time, sampling)) +
                                     " s");
  }
  sampling.lastLineMicros = recorder.io.time.monotonicMicros();
}

// Row 17 counts the seconds of a silence from its fifth on.
void watchSilence(Recorder& recorder) {
  SamplingState& sampling = recorder.state.sampling;
  if (recorder.io.time.monotonicMicros() - sampling.lastLineMicros < kSilentAfterMicros) return;
  const std::string port = recorder.config.serialPort;
  const std::string forSeconds =
      " for " + std::to_string(silentSeconds(recorder.io.time, sampling)) + " s";
  const std::string& device = port == "COM2" ? recorder.devices.com2 : recorder.devices.com1;
  // The log notes the start too: nobody may be watching row 17.
  if (!sampling.silenceShown) {
    recorder.log.write("silence", "no data from " + port + " (" + device + ")" + forSeconds);
  }
  sampling.silenceShown = true;
  std::string text = "No data from " + port + " (" + device + ")" + forSeconds;
  if (text.size() > static_cast<size_t>(Screen::kColumns))
    text = "No data from " + port + forSeconds;
  recorder.noticeLine.raise(Notice::noData, text);
}

// The event log names the sentences in use when they are first chosen and
// whenever the receiver's stream changes them.
void noteSentencesInUse(Recorder& recorder, const SentenceChoiceState& choice) {
  const std::string position = choice.position == PositionSentence::automatic
                                   ? std::string("none yet")
                                   : std::string(positionName(choice.position));
  const std::string time = choice.time == TimeSentence::automatic
                               ? std::string("none yet")
                               : std::string(timeName(choice.time, choice.position));
  recorder.log.write("sentences",
                     "position from " + position + ", time from " + time +
                         (choice.time == TimeSentence::fix ? " with the computer's date" : ""));
  noteTimeChoice(recorder.noticeLine, choice);
  showSentencesInUse(recorder.io.console, recorder.state.intake);
}

IntakeRules intakeRules(Recorder& recorder) {
  return {{recorder.positionSentence, recorder.timeSentence},
          [&recorder](SentenceKind kind) {
            noteLine(recorder);
            watchTimeSentence(recorder, kind);
          },
          [&recorder](SentenceKind kind, std::string_view body) {
            return kind == SentenceKind::position
                       ? acceptPosition(recorder, body)
                       : acceptTime(recorder.state.intake, recorder.io.clock, body);
          },
          [&recorder](std::string_view line) {
            hearQualitySentence(recorder, line);
            watchReceiverTime(recorder, line);
            hearForCorrections(recorder.corrections, line);
          },
          [&recorder](const SentenceChoiceState& choice) { noteSentencesInUse(recorder, choice); }};
}

// Monotonic micros at which the clock's text shows its next second, from the
// clock and the monotonic time read at one moment.
int64_t nextClockChange(int64_t clockMicros, int64_t monotonicMicros) {
  return monotonicMicros + Clock::microsUntilTextChanges(clockMicros);
}

int64_t nextClockChange(Clock& clock, TimeSource& time) {
  return nextClockChange(clock.nowMicros(), time.monotonicMicros());
}

void showClock(Console& console, const std::string& clockText) {
  console.locate(kClock.row, kClock.column);
  console.print(clockText);
}

// Whether a key typed ends the wait for the receiver: not while a tag waits
// to be written (the keys wait behind it) unless it waits for the quality
// gate or an average, when ^Z and ^P act at once; not after a deferred ^Z.
bool keysWake(const RecorderState& state) {
  const bool heldByQuality = state.quality.waiting || state.quality.averaging;
  return (!state.tag.pending || heldByQuality) && !state.keys.terminateRequested;
}

// The loop's one wait (the receiver as its channel asks, a key unless
// `keysWake` is false, and `leftMicros` at the most), which meanwhile serves
// the keyboard, the tones, the screen's frames and the other watched inputs.
Woken waitForLines(Channel& channel, LoopWait& loopWait, int64_t leftMicros, bool keysWake) {
  const ReceiverWait receiver = channel.beginWait();
  return loopWait.wait(receiver.descriptor, std::min(leftMicros, receiver.withinMicros), keysWake);
}

// Takes the keys that wait; the outcome when one of them leaves the loop.
std::optional<PhaseOutcome> keysLeaving(Recorder& recorder) {
  switch (pollWaitingKeys(recorder)) {
    case KeyPollOutcome::restartLoop:
      return PhaseOutcome::restart;
    case KeyPollOutcome::terminate:
      return PhaseOutcome::terminate;
    case KeyPollOutcome::continueLoop:
      break;
  }
  return std::nullopt;
}

// The loop's entry step: the first line, whose kind alone is used, then the
// count and the rotation target. Until that line comes the clock still runs,
// a silence is still told and keys are still taken; a key that leaves the
// loop leaves it from here.
std::optional<PhaseOutcome> enterAcquisition(Recorder& recorder) {
  RecorderState& state = recorder.state;
  state.timeWatch.restart();
  if (!state.keys.serialReopened) state.sampling.lineOpen = false;
  state.sampling.lastLineMicros = state.sampling.lastSentenceMicros =
      recorder.io.time.monotonicMicros();
  // A port opened afresh starts inside a line; one kept open across a rotation
  // does not, and its next line is a sentence like any other.
  if (state.continuity.channelKeptOpen) {
    state.continuity.channelKeptOpen = false;
  } else {
    const IntakeRules rules = intakeRules(recorder);
    for (;;) {
      // As a pass waits: the line ready, or the wait and the line it brought.
      const int64_t deadline = nextClockChange(recorder.io.clock, recorder.io.time);
      const bool keysEndTheWait = keysWake(state);
      bool entered = takeEntrySentence(recorder.io.receiver, state.intake, rules);
      for (int64_t now = recorder.io.time.monotonicMicros(); !entered && now < deadline;
           now = recorder.io.time.monotonicMicros()) {
        const Woken woken =
            waitForLines(recorder.io.receiver, recorder.io.wait, deadline - now, keysEndTheWait);
        entered = takeEntrySentence(recorder.io.receiver, state.intake, rules);
        if (woken == Woken::input) break;
      }
      if (entered) break;
      showClock(recorder.io.console, recorder.io.clock.timeText());
      recorder.dataFile.syncQualityIfDue();
      watchSilence(recorder);
      if (auto leaving = keysLeaving(recorder)) return leaving;
    }
  }
  if (!state.keys.serialReopened) {
    state.sampling.sentenceCount = kCountRestart;
    startRotationInterval(state.rotation, recorder.io.clock.nowMicros(),
                          recorder.io.time.monotonicMicros(), state.sampling.firstTimeRecordDone);
    state.sampling.awaitingFirstRecord = true;
    state.position.fixUtcTime.clear();  // a new file has no line in progress
  } else {
    state.keys.serialReopened = false;
  }
  state.sampling.warmupCount = 1;
  cancelAveraging(state.quality, recorder.noticeLine);
  return std::nullopt;
}

bool sampled(const SamplingState& sampling, float sampleInterval) {
  return sampling.sentenceCount == sampleInterval || !sampling.firstTimeRecordDone ||
         sampling.awaitingFirstRecord || sampling.warmupCount >= 1;
}

// How one pass ends: on to the next pass, or out of the loop with an outcome.
std::optional<PhaseOutcome> acquisitionPass(Recorder& recorder) {
  RecorderState& state = recorder.state;

  // The clock is read once a pass: its text, the rotation test and the wait's
  // deadline all take the same instant.
  const int64_t clockNow = recorder.io.clock.nowMicros();
  const int64_t monotonicNow = recorder.io.time.monotonicMicros();
  showClock(recorder.io.console, Clock::timeTextAt(clockNow));
  showCorrections(recorder);
  // The pass comes at least once a second, so a row's sync is never later.
  recorder.dataFile.syncQualityIfDue();
  if (rotationDue(state.rotation, recorder.config.rotationMinutes, clockNow, monotonicNow,
                  state.sampling.firstTimeRecordDone) &&
      prepareRotation(recorder)) {
    return PhaseOutcome::rotationDue;
  }

  if (auto leaving = keysLeaving(recorder)) return leaving;

  // Then the one wait, for a sentence, a key or the clock's next second, so
  // the clock, the rotation test and the keys go on while the receiver is
  // silent; the wait also starts the tones that are due and sends the paced
  // frame. Lines at hand are taken first, then each wait's, until a position
  // or a time sentence comes: a line of another kind never ends the pass
  // before its deadline, nor holds it past it. Keys held back behind a
  // pending tag do not end the wait; the lines that came with a key are
  // still taken. The clock and the monotonic time move together, so the
  // deadline from the pass's instant is the one a fresh reading would give
  // (or, should the keys have taken past it, one already due, and the next
  // pass shows the new second). A deferred ^Z ends the wait at its deadline
  // too.
  int64_t deadline = nextClockChange(clockNow, monotonicNow);
  if (state.keys.terminateRequested) deadline = std::min(deadline, terminateDeadline(state.keys));
  const bool keysEndTheWait = keysWake(state);
  const IntakeRules rules = intakeRules(recorder);
  Channel& receiver = recorder.io.receiver;
  std::optional<SentenceKind> read =
      takeRecognisedSentence(receiver, state.intake, rules, recorder.io.time, deadline);
  for (int64_t now = recorder.io.time.monotonicMicros(); !read && now < deadline;
       now = recorder.io.time.monotonicMicros()) {
    const Woken woken =
        waitForLines(recorder.io.receiver, recorder.io.wait, deadline - now, keysEndTheWait);
    read = takeRecognisedSentence(receiver, state.intake, rules, recorder.io.time, deadline);
    if (woken == Woken::input) break;
  }
  if (!read) {
    watchSilence(recorder);
    return std::nullopt;
  }
  const SentenceKind kind = *read;
  state.sampling.lastSentenceMicros = recorder.io.time.monotonicMicros();
  ++state.sampling.sentencesRead;
  if (averagingPoint(recorder.state.quality)) {
    if (kind == SentenceKind::position)
      showCurrentPosition(recorder.io.console, state.intake.sentenceBody);
    if (averagePass(recorder, kind, state.intake.sentenceBody)) {
      state.sampling.sentenceCount = state.answers.sampleInterval - 1;  // the time completes it
    }
    return std::nullopt;
  }
  // While the quality gate holds records back, the time sentences wait too.
  if (kind == SentenceKind::time && waitingForQuality(recorder.state.quality)) return std::nullopt;
  state.sampling.sentenceCount = state.sampling.sentenceCount + 1;
  if (!sampled(state.sampling, state.answers.sampleInterval)) return std::nullopt;

  if (state.sampling.warmupCount >= 1) {
    state.sampling.warmupCount = state.sampling.warmupCount + 1;
    if (state.sampling.warmupCount == 3) state.sampling.warmupCount = 0;
  }
  if (kind == SentenceKind::position) {
    if (!admitPosition(recorder, state.intake.sentenceBody)) {
      showCurrentPosition(recorder.io.console, state.intake.sentenceBody);
      state.sampling.sentenceCount = state.answers.sampleInterval - 1;  // try the next fix
      return std::nullopt;
    }
    if (startAveraging(recorder, state.intake.sentenceBody)) return std::nullopt;
    notePositionSampled(recorder.dataFile, state.quality, state.intake.sentenceBody);
    recordPosition(recorder, state.intake.sentenceBody);
    state.sampling.lineOpen = true;
    state.sampling.sentenceCount = state.answers.sampleInterval - 1;
  } else {
    state.sampling.sentenceCount = kCountRestart;
    const std::string timeBody =
        timeRecordBody(state.intake, recorder.io.clock, state.intake.sentenceBody);
    noteRecordTime(recorder.dataFile, state.quality, timeBody);
    recordTime(recorder, timeBody);
    sendClockSample(recorder, timeBody);
    clearMissingTimeHint(recorder.noticeLine);
    if (tagWaitsForMean(recorder.devices, state.quality, state.tag)) {
      // This record ends plain; the tag goes with the averaged one that follows.
      state.tag.pending = false;
      completeRecord(recorder);
      state.tag.pending = true;
      showTaggingNotice(recorder.io.console);
    } else {
      completeRecord(recorder);
    }
  }
  return std::nullopt;
}

// The UTC time of the line's last position group, from its GLL, made local as
// a time record makes it (HHMMSS); empty when the GLL had no time or the
// offset gives none (one beyond number range, which the start refuses).
std::string positionLocalTime(const PositionState& position, const RecorderConfig& config) {
  const std::string& utc = position.fixUtcTime;
  if (utc.size() != 6) return "";
  std::string local;
  try {
    local = localTimeText(utc, config.hourOffset);
  } catch (const OperationError&) {
    return "";
  }
  if (local.size() != 6 || parseNumber(local.substr(0, 2)) > 23) return "";
  return local;
}

// The time field of the line: the time record's, or, when records are stamped
// by their position and the line's last position group came from a GLL with
// its own time, that time made local the same way and in the same form.
std::string stampedTime(const Recorder& recorder) {
  const std::string& recorded = recorder.state.time.localTimeDigits;
  if (recorder.recordStamp == RecordStamp::sentence) return recorded;
  const std::string local = positionLocalTime(recorder.state.position, recorder.config);
  if (local.empty()) return recorded;
  if (recorded.size() == 8) {
    return local.substr(0, 2) + ":" + local.substr(2, 2) + ":" + local.substr(4, 2);
  }
  return local;
}

// The time field as the "Local time: " field shows it, hh:mm:ss; empty for
// one that is neither six digits nor that form already.
std::string shownTime(const std::string& timeField) {
  if (timeField.size() == 8) return timeField;
  if (timeField.size() != 6) return {};
  return timeField.substr(0, 2) + ":" + timeField.substr(2, 2) + ":" + timeField.substr(4, 2);
}

}  // namespace

void completeRecord(Recorder& recorder) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  DataFile& file = recorder.dataFile;
  const int fieldLength = static_cast<int>(state.tag.fieldLength);
  const std::string timeField = stampedTime(recorder);
  const uint64_t linesBefore = state.quality.dataFileLines;
  const std::string tagWritten = state.tag.pending ? text::oneLine(state.tag.message) : "";

  if (!state.tag.pending) {
    // The screen shows the time the file gets: the position's own, when it stamps the record.
    showPlainTime(console, recorder.io.clock, state.sampling, shownTime(timeField));
    console.locate(kTagMessageField.row, kTagMessageField.column);
    console.print(std::string(static_cast<size_t>(fieldLength), ' '), PrintEnd::semicolon);
    if (state.tag.column == 0) {
      console.place(kTagField);
      console.print(std::string(static_cast<size_t>(fieldLength - 1), ' '), PrintEnd::semicolon);
    }
    // Blanks written without the fitting rule, so from column 49 they clear the
    // tagging notice and run on into row 20.
    console.place(kTaggingNoticeClearing);
    console.spaceOut(kTaggingNoticeClearing.width);
    if (state.sampling.skipNextTimeWrite) {
      state.sampling.skipNextTimeWrite = false;
    } else if (timeField.size() == 6) {
      prepareRecordRows(file, state.quality, "");
      file.endLine(timeField);
      state.sampling.lineOpen = false;
    }
  } else {
    showTaggedTime(console, state.sampling, state.time, shownTime(timeField));
    // The time field, the tag and the line end go to the file in one write.
    std::string line;
    if (state.sampling.skipNextTimeWrite) {
      state.sampling.skipNextTimeWrite = false;
    } else {
      line = timeField + " ";
    }
    line += text::oneLine(state.tag.message);
    console.locate(kTagMessageField.row, kTagMessageField.column);
    console.print(state.tag.message);
    prepareRecordRows(file, state.quality, tagWritten);
    file.endLine(line);
    state.sampling.lineOpen = false;
    recorder.log.write("tag", "\"" + state.tag.message + "\" in " + state.naming.dataFileName);
    state.tag.pending = false;
  }
  // A record that wrote no time (the program's first, the first after a
  // rotation) leaves its line open: the next one ends it, with the time of the
  // line's last position still.
  if (!state.sampling.lineOpen) state.position.fixUtcTime.clear();
  if (state.quality.dataFileLines != linesBefore) finishRecordRows(state.quality);
  state.sampling.awaitingFirstRecord = false;
  noteRecordingBack(recorder);

  if (recorder.config.soundOn == "Y") recorder.io.tones.tone(500, 1);
  if (state.continuity.dataErrorSeen) {
    recorder.io.tones.tone(800, 1);
    recorder.io.tones.tone(500, 1);
    console.place(kDataErrorWarning);
    console.print(" *** Warning: Data Error *** ", PrintEnd::semicolon);
    console.setColor(kDataErrorWarningEnd.foreground, kDataErrorWarningEnd.background);
    console.print(blanksOver(kDataErrorWarningEnd));
  }
}

void endOpenRecord(Recorder& recorder) {
  RecorderState& state = recorder.state;
  // A tag still waiting for its fix or its average has no position to go with.
  const bool tagWithoutPosition =
      state.tag.pending &&
      (state.quality.waiting || state.quality.averaging ||
       tagWaitsForMean(recorder.devices, state.quality, state.tag) || !state.sampling.lineOpen);
  if (tagWithoutPosition) {
    recorder.log.write("tag", "\"" + state.tag.message +
                                  "\" dropped: the program ended before its record was made");
    state.tag.pending = false;
  }
  if (!state.sampling.lineOpen || !recorder.dataFile.isOpen()) return;
  std::string timeField;
  if (recorder.recordStamp == RecordStamp::position && !state.sampling.skipNextTimeWrite) {
    timeField = positionLocalTime(state.position, recorder.config);
  }
  // A tag pending with the line's last group is that record's: it goes with it.
  const std::string tag = state.tag.pending ? text::oneLine(state.tag.message) : "";
  try {
    prepareRecordRows(recorder.dataFile, state.quality, tag);
    recorder.dataFile.endLine(tag.empty() ? timeField
                                          : (timeField.empty() ? tag : timeField + " " + tag));
    state.tag.pending = false;
    state.sampling.lineOpen = false;
    state.position.fixUtcTime.clear();
    finishRecordRows(state.quality);
    if (!timeField.empty()) {
      // The screen left behind shows the last record's time, as after any record.
      Console& console = recorder.io.console;
      console.setColor(kLocalTimeField.foreground, kLocalTimeField.background);
      console.locate(kLocalTimeField.row, kLocalTimeField.column);
      console.print(
          timeField.substr(0, 2) + ":" + timeField.substr(2, 2) + ":" + timeField.substr(4, 2),
          PrintEnd::semicolon);
    }
    recorder.log.write("file", "the last line of " + state.naming.dataFileName +
                                   (timeField.empty() ? " ended without a time field"
                                                      : " ended with its position's time"));
  } catch (const OperationError& failure) {
    recorder.log.write("file", "the last line of " + state.naming.dataFileName +
                                   " could not be ended: " + failure.what());
  }
}

PhaseOutcome runAcquisition(Recorder& recorder) {
  if (std::optional<PhaseOutcome> left = enterAcquisition(recorder)) return *left;
  for (;;) {
    if (std::optional<PhaseOutcome> left = acquisitionPass(recorder)) return *left;
  }
}

}  // namespace fixlog
