#include "setup/recording_setup.h"

#include <cmath>
#include <string>

#include "platform/data_output.h"
#include "platform/number_format.h"
#include "setup/data_file_naming.h"
#include "setup/status_screen.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

constexpr int kTagFieldLength = 40;

void prepareRecordingState(Recorder& recorder) {
  RecorderState& state = recorder.state;
  state.tag.counter = 0;
  state.keys.terminateRequested = false;
  state.tag.fieldLength = kTagFieldLength;
  adjustSampleInterval(state.answers, recorder.config);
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

void showDataFileName(Recorder& recorder) {
  Console& console = recorder.io.console;
  console.setColor(0, 7);
  console.locate(2, 27);
  console.print(recorder.state.naming.dataFileName);
  console.setColor(7, 0);
}

void runResumedForm(Recorder& recorder) {
  recorder.io.serial.close();
  closeDataFileQuietly(recorder);
  openDataFile(recorder, recorder.state.naming.dataFileName);
  showDataFileName(recorder);
}

}  // namespace

void adjustSampleInterval(StartUpAnswers& answers, const RecorderConfig& config) {
  if (config.intervalMode == 0) answers.sampleInterval = answers.sampleInterval * 2;
  float half = answers.sampleInterval / 2;
  if (half == std::floor(half)) answers.sampleInterval = answers.sampleInterval - 1;
}

void askStartUpQuestions(Recorder& recorder) {
  Console& console = recorder.io.console;
  RecorderState& state = recorder.state;

  console.setColor(7, 0);
  console.print("Enter sampling frequency: ", PrintEnd::semicolon);
  console.setColor(0, 7);
  console.print("   ", PrintEnd::semicolon);
  console.setColor(7, 0);
  console.print(" seconds");
  console.locate(1, 27);
  console.setColor(0, 7);
  // Standard mode shows five times the answer, which must fit as well.
  const bool standardMode = recorder.config.nmeaMode == "0";
  state.answers.sampleInterval = console.askSingle(standardMode ? 5 : 1);
  if (state.answers.sampleInterval == 0) {
    state.answers.sampleInterval = 15;
    console.setColor(0, 7);
    console.locate(1, 26);
    console.printNumber(state.answers.sampleInterval);
  }
  if (standardMode) {
    console.setColor(0, 7);
    console.locate(1, 26);
    console.printNumber(state.answers.sampleInterval * 5);
  }

  console.setColor(7, 0);
  console.print("Enter file to store data: ", PrintEnd::semicolon);
  console.setColor(0, 7);
  console.print("        ", PrintEnd::semicolon);
  console.locate(2, 27);
  state.naming.dataFileName = console.askText();

  console.setColor(7, 0);
  console.print("Output in decimal degrees (Y/N): ", PrintEnd::semicolon);
  console.setColor(0, 7);
  console.print("Y");
  console.locate(3, 34);
  state.answers.decimalDegrees = text::left(text::upper(console.askText()), 1);
  if (state.answers.decimalDegrees != "N") state.answers.decimalDegrees = "Y";

  const float typedInterval = state.answers.sampleInterval;
  // Everything that only sets state is done before the data file is opened, so
  // a run resumed after an early failure finds it as after a complete first form.
  prepareRecordingState(recorder);

  std::string name = text::upper(state.naming.dataFileName);
  if (name.empty()) name = makeAutomaticName(recorder.io.clock);
  state.naming.dataFileName = text::left(name, 8) + "." + extensionText(state.naming.fileNumber);
  openDataFile(recorder, state.naming.dataFileName);
  showDataFileName(recorder);

  console.locate(5, 1);
  console.setColor(10, 0);
  console.print("Enter header info below:");
  console.setColor(0, 7);
  console.print(std::string(79, ' '), PrintEnd::semicolon);
  console.locate(6, 1);
  std::string header = console.askText();
  recorder.log.write("answers", "sampling frequency " + plainNumber(typedInterval) +
                                    " (sample interval " +
                                    plainNumber(state.answers.sampleInterval) + "), file " +
                                    state.naming.dataFileName + ", decimal degrees " +
                                    state.answers.decimalDegrees + ", header \"" + header + "\"");
  if (!header.empty()) writeText(*recorder.dataFile, header, false);
  console.setColor(7, 0);
}

PhaseOutcome runRecordingSetup(Recorder& recorder) {
  askStartUpQuestions(recorder);
  drawStatusScreen(recorder);
  return PhaseOutcome::done;
}

PhaseOutcome runResumedSetup(Recorder& recorder) {
  runResumedForm(recorder);
  drawStatusScreen(recorder);
  return PhaseOutcome::done;
}

}  // namespace fixlog
