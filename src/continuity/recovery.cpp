#include "continuity/recovery.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "platform/number_format.h"
#include "recorder/event_texts.h"
#include "setup/data_file_naming.h"
#include "state/screen_layout.h"

namespace fixlog {

namespace {

constexpr int kMaxDelaySeconds = 30;

// 48 characters: the recovery line covers the notice on row 16.
std::string recoveryLine(int delaySeconds) {
  std::string line = delaySeconds == 0
                         ? " Attempting data recovery..."
                         : " Attempting data recovery in " + std::to_string(delaySeconds) + " s...";
  line.resize(static_cast<size_t>(kRecoveryLine.width), ' ');
  return line;
}

// Waits before retrying a fault that recurs at once, with the keyboard live:
// ^Z ends the program, every other key is dropped. Returns false for ^Z.
bool waitBeforeRetry(Recorder& recorder, int delaySeconds) {
  TimeSource& time = recorder.io.time;
  const int64_t until = time.monotonicMicros() + int64_t{delaySeconds} * 1'000'000;
  for (int64_t left = until - time.monotonicMicros(); left > 0;
       left = until - time.monotonicMicros()) {
    recorder.io.interrupts.checkpoint();
    if (recorder.io.console.waitKeyFor(left) == keys::single(keys::kCtrlZ)) return false;
  }
  return true;
}

}  // namespace

int recoveryDelaySeconds(int earlier) {
  if (earlier <= 0) return 0;
  return std::min(kMaxDelaySeconds, 1 << std::min(earlier - 1, 5));
}

PhaseOutcome recoverFromDeviceError(Recorder& recorder) {
  Console& console = recorder.io.console;
  RecorderState& state = recorder.state;

  state.continuity.channelKeptOpen = false;
  // The next file starts its count and its rotation interval afresh, also
  // when the error struck the loop's entry just after ^X.
  state.keys.serialReopened = false;
  console.print("");
  console.bell();
  console.locate(kDeviceErrorNotice.row, kDeviceErrorNotice.column);
  console.setColor(kDeviceErrorNotice.foreground, kDeviceErrorNotice.background);
  console.print("A device timeout or similar error has occurred.");
  console.locate(kRecoveryBlankLine.row, kRecoveryBlankLine.column);
  console.bell();
  console.print(blanksOver(kRecoveryBlankLine));
  const OperationError failure =
      recorder.lastFailure.value_or(OperationError(failure::kDeviceIoError));
  if (recorder.config.autoRecover != "Y") {
    recorder.log.write("device-error", failureDetails(recorder, failure) +
                                           "; automatic recovery is off: the program ends");
    closeDataFileAfterFailure(recorder, state.naming.dataFileName);
    recorder.endReason = "device error, automatic recovery off";
    recorder.endExplanation = failureExplanation(recorder, failure);
    return PhaseOutcome::terminate;
  }

  state.naming.fileNumber = state.naming.fileNumber + 1;
  state.continuity.dataErrorSeen = true;
  const int delay = recoveryDelaySeconds(state.continuity.recoveriesWithoutRecord);
  console.locate(kNextFileNumber.row, kNextFileNumber.column);
  console.bell();
  console.setColor(kNextFileNumber.foreground, kNextFileNumber.background);
  console.printNumber(state.naming.fileNumber, PrintEnd::semicolon);
  console.print(recoveryLine(delay));
  const std::string ended = state.naming.dataFileName;
  nameNextFile(state.naming);
  recorder.log.write("device-error", failureDetails(recorder, failure) + "; next file " +
                                         state.naming.dataFileName);
  closeDataFileAfterFailure(recorder, ended);
  state.continuity.recoveriesWithoutRecord = state.continuity.recoveriesWithoutRecord + 1;
  if (delay > 0) {
    recorder.log.write("wait", std::to_string(delay) + " s before the next attempt");
    if (!waitBeforeRetry(recorder, delay)) {
      recorder.endReason = "Ctrl+Z during the wait before a recovery";
      return PhaseOutcome::terminate;
    }
  }
  return PhaseOutcome::done;
}

}  // namespace fixlog
