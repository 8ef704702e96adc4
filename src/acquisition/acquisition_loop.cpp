#include "acquisition/acquisition_loop.h"

#include <optional>
#include <string>

#include "acquisition/position_record.h"
#include "acquisition/sentence_intake.h"
#include "acquisition/time_record.h"
#include "acquisition/time_sentence.h"
#include "continuity/recovery.h"
#include "continuity/rotation.h"
#include "operator/keyboard_commands.h"
#include "platform/data_output.h"
#include "platform/number_format.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

// The count restarts from 0: a record is then a sampled position followed by
// the next time sentence, whichever comes first from the receiver.
constexpr float kCountRestart = 0;

IntakeRules intakeRules(Recorder& recorder) {
  return {timeSentenceId(recorder.timeSentence),
          [&recorder](SentenceKind kind) { watchTimeSentence(recorder, kind); }};
}

void enterAcquisition(Recorder& recorder) {
  RecorderState& state = recorder.state;
  state.timeWatch.restart();
  // A port opened afresh starts inside a line; one kept open across a rotation
  // does not, and its next line is a sentence like any other.
  if (state.continuity.channelKeptOpen) {
    state.continuity.channelKeptOpen = false;
  } else {
    readEntrySentence(recorder.io.serial, state.intake, intakeRules(recorder));
  }
  if (!state.keys.serialReopened) {
    state.sampling.sentenceCount = kCountRestart;
    startRotationInterval(state.rotation, recorder.io.clock.nowMicros(),
                          recorder.io.time.monotonicMicros(), state.sampling.firstTimeRecordDone);
    state.sampling.awaitingFirstRecord = true;
  } else {
    state.keys.serialReopened = false;
  }
  state.sampling.warmupCount = 1;
}

bool sampled(const SamplingState& sampling, float sampleInterval) {
  return sampling.sentenceCount == sampleInterval || !sampling.firstTimeRecordDone ||
         sampling.awaitingFirstRecord || sampling.warmupCount >= 1;
}

// How one pass ends: on to the next pass, or out of the loop with an outcome.
std::optional<PhaseOutcome> acquisitionPass(Recorder& recorder) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;

  const std::string clockText = recorder.io.clock.timeText();
  console.locate(kClock.row, kClock.column);
  console.print(clockText);
  if (rotationDue(state.rotation, recorder.config.rotationMinutes, recorder.io.clock.nowMicros(),
                  recorder.io.time.monotonicMicros(), state.sampling.firstTimeRecordDone)) {
    return PhaseOutcome::rotationDue;
  }

  switch (pollKeyboard(recorder)) {
    case KeyPollOutcome::restartLoop:
      return PhaseOutcome::restart;
    case KeyPollOutcome::terminate:
      return PhaseOutcome::terminate;
    case KeyPollOutcome::continueLoop:
      break;
  }

  SentenceKind kind =
      readRecognisedSentence(recorder.io.serial, state.intake, intakeRules(recorder));
  state.sampling.sentenceCount = state.sampling.sentenceCount + 1;
  if (!sampled(state.sampling, state.answers.sampleInterval)) return std::nullopt;

  if (state.sampling.warmupCount >= 1) {
    state.sampling.warmupCount = state.sampling.warmupCount + 1;
    if (state.sampling.warmupCount == 3) state.sampling.warmupCount = 0;
  }
  if (kind == SentenceKind::position) {
    recordPosition(recorder, state.intake.sentenceBody);
    state.sampling.sentenceCount = state.answers.sampleInterval - 1;
  } else {
    state.sampling.sentenceCount = kCountRestart;
    recordTime(recorder, timeRecordBody(recorder, state.intake.sentenceBody));
    clearMissingTimeHint(recorder);
    completeRecord(recorder);
  }
  return std::nullopt;
}

}  // namespace

void completeRecord(Recorder& recorder) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  OutputFile& file = *recorder.dataFile;
  const int fieldLength = static_cast<int>(state.tag.fieldLength);

  if (!state.tag.pending) {
    showPlainTime(recorder);
    console.locate(kTagMessageField.row, kTagMessageField.column);
    console.print(std::string(static_cast<size_t>(fieldLength), ' '), PrintEnd::semicolon);
    if (state.tag.column == 0) {
      console.setColor(kTagField.foreground, kTagField.background);
      console.locate(kTagField.row, kTagField.column);
      console.print(std::string(static_cast<size_t>(fieldLength - 1), ' '), PrintEnd::semicolon);
    }
    // Blanks written without the fitting rule, so from column 49 they clear the
    // tagging notice and run on into row 20.
    console.setColor(kTaggingNoticeClearing.foreground, kTaggingNoticeClearing.background);
    console.locate(kTaggingNoticeClearing.row, kTaggingNoticeClearing.column);
    console.spaceOut(kTaggingNoticeClearing.width);
    if (state.sampling.skipNextTimeWrite) {
      state.sampling.skipNextTimeWrite = false;
    } else if (state.time.localTimeDigits.size() == 6) {
      writeText(file, state.time.localTimeDigits, false);
    }
  } else {
    showTaggedTime(recorder);
    // The time field, the tag and the line end go to the file in one write.
    std::string line;
    if (state.sampling.skipNextTimeWrite) {
      state.sampling.skipNextTimeWrite = false;
    } else {
      line = state.time.localTimeDigits + " ";
    }
    line += text::oneLine(state.tag.message);
    console.locate(kTagMessageField.row, kTagMessageField.column);
    console.print(state.tag.message);
    writeText(file, line, false);
    recorder.log.write("tag", "\"" + state.tag.message + "\" in " + state.naming.dataFileName);
    state.tag.pending = false;
  }
  state.sampling.awaitingFirstRecord = false;
  noteRecordingBack(recorder);

  if (recorder.config.soundOn == "Y") recorder.io.tones.tone(500, 1);
  if (state.continuity.dataErrorSeen) {
    recorder.io.tones.tone(800, 1);
    recorder.io.tones.tone(500, 1);
    console.locate(kDataErrorWarning.row, kDataErrorWarning.column);
    console.setColor(kDataErrorWarning.foreground, kDataErrorWarning.background);
    console.print(" *** Warning: Data Error *** ", PrintEnd::semicolon);
    console.setColor(kDataErrorWarningEnd.foreground, kDataErrorWarningEnd.background);
    console.print(blanksOver(kDataErrorWarningEnd));
  }
}

PhaseOutcome runAcquisition(Recorder& recorder) {
  enterAcquisition(recorder);
  for (;;) {
    if (std::optional<PhaseOutcome> left = acquisitionPass(recorder)) return *left;
  }
}

}  // namespace fixlog
