#include "continuity/recovery.h"

#include <algorithm>
#include <string>

#include "console/keys.h"
#include "platform/number_format.h"
#include "recorder/event_texts.h"
#include "recorder/notice_line.h"
#include "state/exit_status.h"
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

// How often the wait looks whether a device that was gone is back: a device
// node costs a stat, a network source a connection attempt.
constexpr int64_t kNodeLookMicros = 250'000;
constexpr int64_t kNetworkLookMicros = 2'000'000;

bool onNetwork(const RecorderConfig& config, const DeviceSettings& devices) {
  const std::string& path = config.serialPort == "COM2" ? devices.com2 : devices.com1;
  return path.find("://") != std::string::npos;
}

// Waits before retrying a fault that recurs at once, with the keyboard live:
// ^Z ends the program, every other key is dropped. Returns false for ^Z.
// A device that was gone when the wait began ends it as soon as it is back,
// so recording resumes within moments of the receiver's return however long
// the back-off has grown; one that is there and fails at once keeps it.
bool waitBeforeRetry(Recorder& recorder, int delaySeconds) {
  TimeSource& time = recorder.io.time;
  Channel& serial = recorder.io.serial;
  const std::string openText = recorder.config.serialOpenText();
  const bool watching = !serial.devicePresent(openText);
  const int64_t lookEvery =
      onNetwork(recorder.config, recorder.devices) ? kNetworkLookMicros : kNodeLookMicros;
  const int64_t until = time.monotonicMicros() + int64_t{delaySeconds} * 1'000'000;
  int64_t nextLook = time.monotonicMicros() + lookEvery;
  for (int64_t now = time.monotonicMicros(); now < until; now = time.monotonicMicros()) {
    recorder.io.interrupts.checkpoint();
    const int64_t wait = watching ? std::min(until, nextLook) - now : until - now;
    if (wait > 0 && recorder.io.console.waitKeyFor(wait) == keys::single(keys::kCtrlZ)) {
      return false;
    }
    if (watching && time.monotonicMicros() >= nextLook) {
      if (serial.devicePresent(openText)) {
        recorder.log.write("wait", "the device is back: trying at once");
        return true;
      }
      nextLook = time.monotonicMicros() + lookEvery;
    }
  }
  return true;
}

}  // namespace

std::string deviceErrorCause(const Recorder& recorder, const OperationError& failure) {
  const std::string& operation = failure.operation();
  const std::string& detail = failure.detail();
  const std::string message = failure.message();
  const bool portOpen = operation.rfind("open COM", 0) == 0;
  const bool dataFile = operation.rfind("create ", 0) == 0 || operation.rfind("write ", 0) == 0 ||
                        operation.rfind("sync ", 0) == 0 || operation.rfind("rename ", 0) == 0;
  if (portOpen && message == failure::kPermissionDenied) {
    return "permission denied: add the user to the dialout group";
  }
  if (portOpen && message == failure::kFileAlreadyOpen) return "in use by another program";
  if (portOpen && (detail.find("No such file or directory") != std::string::npos ||
                   detail.find("No such device") != std::string::npos)) {
    const std::string port = operation.substr(5, 4);
    const std::string& path = port == "COM1" ? recorder.devices.com1 : recorder.devices.com2;
    return port + " is " + path + ": no such device (unplugged?)";
  }
  if (portOpen && (detail.rfind("tcp://", 0) == 0 || detail.rfind("gpsd://", 0) == 0)) {
    return detail;
  }
  if (dataFile && message == failure::kPermissionDenied) return "cannot write in this directory";
  if (dataFile && message == failure::kDiskFull) return "the disk is full";
  return failureExplanation(recorder, failure);
}

void noteRecordingBack(Recorder& recorder) {
  ContinuityState& continuity = recorder.state.continuity;
  continuity.recoveriesWithoutRecord = 0;
  if (!continuity.outage) return;
  continuity.outage = false;
  const int64_t seconds =
      (recorder.io.time.monotonicMicros() - continuity.outageSinceMicros + 500'000) / 1'000'000;
  recorder.log.write("back", "recording again in " + recorder.state.naming.dataFileName +
                                 " after an outage of " + std::to_string(seconds) + " s");
  clearNotice(recorder, Notice::deviceErrorCause);
}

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
  console.place(kDeviceErrorNotice);
  console.print("A device timeout or similar error has occurred.");
  console.locate(kRecoveryBlankLine.row, kRecoveryBlankLine.column);
  console.bell();
  console.print(blanksOver(kRecoveryBlankLine));
  const OperationError failure =
      recorder.lastFailure.value_or(OperationError(failure::kDeviceIoError));
  // Below the fixed notice, the reason in words; it stays until a record is
  // completed again.
  raiseNotice(recorder, Notice::deviceErrorCause, deviceErrorCause(recorder, failure));
  if (!state.continuity.outage) {
    state.continuity.outage = true;
    state.continuity.outageSinceMicros = recorder.io.time.monotonicMicros();
  }
  if (recorder.config.autoRecover != "Y") {
    recorder.log.write("device-error", failureDetails(recorder, failure) +
                                           "; automatic recovery is off: the program ends");
    recorder.dataFile.closeAfterFailure();
    recorder.endReason = "device error, automatic recovery off";
    recorder.exitStatus = exit_status::kDeviceError;
    recorder.endExplanation = failureExplanation(recorder, failure);
    return PhaseOutcome::terminate;
  }

  recorder.dataFile.next();
  state.continuity.dataErrorSeen = true;
  // A file that took data shows the port worked, though no record was
  // completed (a receiver without time sentences): the back-off starts over.
  if (recorder.dataFile.anyWritten() && state.naming.fileNumber > 1) {
    state.continuity.recoveriesWithoutRecord = 0;
  }
  const int delay = recoveryDelaySeconds(state.continuity.recoveriesWithoutRecord);
  console.locate(kNextFileNumber.row, kNextFileNumber.column);
  console.bell();
  console.setColor(kNextFileNumber.foreground, kNextFileNumber.background);
  console.printNumber(state.naming.fileNumber, PrintEnd::semicolon);
  console.print(recoveryLine(delay));
  recorder.log.write("device-error", failureDetails(recorder, failure) + "; next file " +
                                         state.naming.dataFileName);
  recorder.dataFile.closeAfterFailure();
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
