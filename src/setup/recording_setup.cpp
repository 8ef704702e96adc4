#include "setup/recording_setup.h"

#include <cmath>
#include <optional>
#include <string>

#include "console/line_editor.h"
#include "platform/number_format.h"
#include "setup/data_file_naming.h"
#include "setup/status_screen.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

constexpr int kTagFieldLength = 40;

void prepareRecordingState(RecorderState& state, const RecorderConfig& config) {
  state.tag.counter = 0;
  state.keys.terminateRequested = false;
  state.tag.fieldLength = kTagFieldLength;
  adjustSampleInterval(state.answers, config);
  if (!state.tag.slotsCreated) {
    state.tag.slots.fill("");
    state.tag.slotsCreated = true;
  }
}

// A number as the log shows it: without the sign position of a positive one.
std::string plainNumber(float value) {
  std::string text = numberText(value);
  return text.front() == ' ' ? text.substr(1) : text;
}

// A text answer: the one given beforehand, else the operator's.
std::string givenOrAsked(Console& console, const std::optional<std::string>& given) {
  if (!given) return console.askText();
  return textAnswerItem(console.showGivenAnswer(*given)).value_or("");
}

void showDataFileName(Console& console, const FileNaming& naming) {
  console.place(kFileNameAnswer);
  console.print(naming.dataFileName);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
}

void runResumedForm(Recorder& recorder) {
  if (!recorder.state.continuity.channelKeptOpen) recorder.link.close();
  // A rotation has made its next file before it let the last one go; after a
  // recovery none is open.
  if (!recorder.dataFile.isOpen()) recorder.dataFile.open();
  showDataFileName(recorder.io.console, recorder.state.naming);
}

}  // namespace

// Doubles the interval in mode 0, then takes 1 off an even result, so a whole number ends up odd.
// In mode 0, 15 becomes 30 and then 29; in another mode 15 stays 15 and 20 becomes 19.
void adjustSampleInterval(StartUpAnswers& answers, const RecorderConfig& config) {
  if (config.intervalMode == 0) answers.sampleInterval = answers.sampleInterval * 2;
  float half = answers.sampleInterval / 2;
  if (half == std::floor(half)) answers.sampleInterval = answers.sampleInterval - 1;
}

void askStartUpQuestions(Recorder& recorder) {
  Console& console = recorder.io.console;
  RecorderState& state = recorder.state;

  console.setColor(kFrequencyQuestion.foreground, kFrequencyQuestion.background);
  console.print("Enter sampling frequency: ", PrintEnd::semicolon);
  console.setColor(kFrequencyAnswer.foreground, kFrequencyAnswer.background);
  console.print(blanksOver(kFrequencyAnswer), PrintEnd::semicolon);
  console.setColor(kSecondsUnit.foreground, kSecondsUnit.background);
  console.print(" seconds");
  console.place(kFrequencyAnswer);
  // Standard mode shows five times the answer, which must fit as well.
  const bool standardMode = recorder.config.nmeaMode == "0";
  // An answer given beforehand (checked when it was read) is shown as if
  // typed and read by the same rules.
  const PresetAnswers& given = recorder.devices.answers;
  state.answers.sampleInterval =
      given.interval ? toSingle(parseNumber(console.showGivenAnswer(*given.interval)))
                     : console.askSingle(standardMode ? 5 : 1);
  if (state.answers.sampleInterval == 0) {
    state.answers.sampleInterval = 15;
    console.place(kFrequencyShown);
    console.printNumber(state.answers.sampleInterval);
  }
  if (standardMode) {
    console.place(kFrequencyShown);
    console.printNumber(state.answers.sampleInterval * 5);
  }

  console.setColor(kFileNameQuestion.foreground, kFileNameQuestion.background);
  console.print("Enter file to store data: ", PrintEnd::semicolon);
  console.setColor(kFileNameAnswer.foreground, kFileNameAnswer.background);
  console.print(blanksOver(kFileNameAnswer), PrintEnd::semicolon);
  console.locate(kFileNameAnswer.row, kFileNameAnswer.column);
  state.naming.dataFileName = givenOrAsked(console, given.file);

  console.setColor(kDegreesQuestion.foreground, kDegreesQuestion.background);
  console.print("Output in decimal degrees (Y/N): ", PrintEnd::semicolon);
  console.setColor(kDegreesAnswer.foreground, kDegreesAnswer.background);
  console.print("Y");
  console.locate(kDegreesAnswer.row, kDegreesAnswer.column);
  state.answers.decimalDegrees = text::left(text::upper(givenOrAsked(console, given.decimal)), 1);
  if (state.answers.decimalDegrees != "N") state.answers.decimalDegrees = "Y";

  const float typedInterval = state.answers.sampleInterval;
  // Everything that only sets state is done before the data file is opened, so
  // a run resumed after an early failure finds it as after a complete first form.
  prepareRecordingState(recorder.state, recorder.config);

  std::string name = text::upper(state.naming.dataFileName);
  if (name.empty()) name = makeAutomaticName(recorder.io.clock);
  state.naming.dataFileName = text::left(name, 8) + "." + extensionText(state.naming.fileNumber);
  recorder.dataFile.open();
  showDataFileName(recorder.io.console, recorder.state.naming);

  console.place(kHeaderQuestion);
  console.print("Enter header info below:");
  console.setColor(kHeaderField.foreground, kHeaderField.background);
  console.print(blanksOver(kHeaderField), PrintEnd::semicolon);
  console.locate(kHeaderField.row, kHeaderField.column);
  std::string header = givenOrAsked(console, given.header);
  recorder.log.write("answers", "sampling frequency " + plainNumber(typedInterval) +
                                    " (sample interval " +
                                    plainNumber(state.answers.sampleInterval) + "), file " +
                                    state.naming.dataFileName + ", decimal degrees " +
                                    state.answers.decimalDegrees + ", header \"" + header + "\"");
  if (!header.empty()) recorder.dataFile.endLine(header);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
}

void showStatusScreen(Recorder& recorder) {
  drawStatusScreen(recorder);
  // After a rotation the port is still open: the receiver's stream goes on.
  if (!recorder.state.continuity.channelKeptOpen) recorder.link.open();
  drawLinkRows(recorder);
  if (recorder.onRecording) recorder.onRecording();
}

PhaseOutcome runRecordingSetup(Recorder& recorder) {
  askStartUpQuestions(recorder);
  showStatusScreen(recorder);
  return PhaseOutcome::done;
}

// Skips the interval adjustment on purpose: in mode 0 a typed 15 is already 29, and a second pass
// would make it 57.
PhaseOutcome runResumedSetup(Recorder& recorder) {
  runResumedForm(recorder);
  showStatusScreen(recorder);
  return PhaseOutcome::done;
}

}  // namespace fixlog
