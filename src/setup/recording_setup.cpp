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
  state.tagCounter = 0;
  state.terminateRequested = false;
  state.tagFieldLength = kTagFieldLength;
  adjustSampleInterval(state, recorder.config);
  if (!state.tagSlotsCreated) {
    state.tagSlots.fill("");
    state.tagSlotsCreated = true;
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
  console.print(recorder.state.dataFileName);
  console.setColor(7, 0);
}

void runResumedForm(Recorder& recorder) {
  recorder.io.serial.close();
  closeDataFileQuietly(recorder);
  openDataFile(recorder, recorder.state.dataFileName);
  showDataFileName(recorder);
}

}  // namespace

void adjustSampleInterval(RecorderState& state, const RecorderConfig& config) {
  if (config.intervalMode == 0) state.sampleInterval = state.sampleInterval * 2;
  float half = state.sampleInterval / 2;
  if (half == std::floor(half)) state.sampleInterval = state.sampleInterval - 1;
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
  state.sampleInterval = console.askSingle(standardMode ? 5 : 1);
  if (state.sampleInterval == 0) {
    state.sampleInterval = 15;
    console.setColor(0, 7);
    console.locate(1, 26);
    console.printNumber(state.sampleInterval);
  }
  if (standardMode) {
    console.setColor(0, 7);
    console.locate(1, 26);
    console.printNumber(state.sampleInterval * 5);
  }

  console.setColor(7, 0);
  console.print("Enter file to store data: ", PrintEnd::semicolon);
  console.setColor(0, 7);
  console.print("        ", PrintEnd::semicolon);
  console.locate(2, 27);
  state.dataFileName = console.askText();

  console.setColor(7, 0);
  console.print("Output in decimal degrees (Y/N): ", PrintEnd::semicolon);
  console.setColor(0, 7);
  console.print("Y");
  console.locate(3, 34);
  state.decimalDegrees = text::left(text::upper(console.askText()), 1);
  if (state.decimalDegrees != "N") state.decimalDegrees = "Y";

  const float typedInterval = state.sampleInterval;
  // Everything that only sets state is done before the data file is opened, so
  // a run resumed after an early failure finds it as after a complete first form.
  prepareRecordingState(recorder);

  std::string name = text::upper(state.dataFileName);
  if (name.empty()) name = makeAutomaticName(recorder.io.clock);
  state.dataFileName = text::left(name, 8) + "." + extensionText(state.fileNumber);
  openDataFile(recorder, state.dataFileName);
  showDataFileName(recorder);

  console.locate(5, 1);
  console.setColor(10, 0);
  console.print("Enter header info below:");
  console.setColor(0, 7);
  console.print(std::string(79, ' '), PrintEnd::semicolon);
  console.locate(6, 1);
  std::string header = console.askText();
  recorder.log.write("answers", "sampling frequency " + plainNumber(typedInterval) +
                                    " (sample interval " + plainNumber(state.sampleInterval) +
                                    "), file " + state.dataFileName + ", decimal degrees " +
                                    state.decimalDegrees + ", header \"" + header + "\"");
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
