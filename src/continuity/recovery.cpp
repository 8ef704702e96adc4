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

// How often the wait looks whether the cause of the failure has passed: a
// device node or a directory costs a stat or two, a network source a
// connection attempt.
constexpr int64_t kLocalLookMicros = 250'000;
constexpr int64_t kNetworkLookMicros = 1'000'000;

bool onNetwork(const RecorderConfig& config, const DeviceSettings& devices) {
  const std::string& path = config.serialPort == "COM2" ? devices.com2 : devices.com1;
  return path.find("://") != std::string::npos;
}

bool dataFileOperation(const std::string& operation) {
  return operation.rfind("create ", 0) == 0 || operation.rfind("write ", 0) == 0 ||
         operation.rfind("sync ", 0) == 0 || operation.rfind("rename ", 0) == 0;
}

// What of a failure the wait before the next attempt can watch pass.
enum class WatchedCause {
  none,       // nothing it can see: the back-off runs its course
  device,     // the receiver's device or network source was not there
  directory,  // the data file's directory could not be written (full, read-only, refused)
};

WatchedCause watchedCause(const OperationError& failure) {
  const std::string& operation = failure.operation();
  const std::string& message = failure.message();
  if (dataFileOperation(operation)) {
    return message == failure::kPermissionDenied || message == failure::kDiskFull
               ? WatchedCause::directory
               : WatchedCause::none;
  }
  if (message == failure::kDeviceUnavailable) return WatchedCause::device;
  const std::string& detail = failure.detail();
  if (operation.rfind("open COM", 0) == 0 &&
      (detail.rfind("tcp://", 0) == 0 || detail.rfind("gpsd://", 0) == 0)) {
    return WatchedCause::device;
  }
  return WatchedCause::none;
}

bool causeCleared(Recorder& recorder, WatchedCause cause) {
  if (cause == WatchedCause::device) {
    return recorder.io.receiver.devicePresent(recorder.config.serialOpenText());
  }
  return recorder.io.files.roomToWrite(recorder.state.naming.dataFileName);
}

// Waits before retrying a fault that recurs at once, with the keyboard live:
// ^Z ends the program, any other key asks for the attempt at once. Returns
// false for ^Z. From the moment the attempt failed, the wait watches its cause
// when it can (a device that was not there, a directory that could not be
// written) and ends as soon as the cause has passed, so recording resumes
// within moments however long the back-off has grown. A cause that looks
// passed at the first look, when the attempt it brought on failed the same
// way, no longer ends a wait at once: the fault is one the look cannot see,
// and only a change seen during the wait ends it early.
bool waitBeforeRetry(Recorder& recorder, int delaySeconds, WatchedCause cause) {
  TimeSource& time = recorder.io.time;
  ContinuityState& continuity = recorder.state.continuity;
  const bool watching = cause != WatchedCause::none;
  const int64_t lookEvery =
      onNetwork(recorder.config, recorder.devices) ? kNetworkLookMicros : kLocalLookMicros;
  const int64_t until = time.monotonicMicros() + int64_t{delaySeconds} * 1'000'000;
  int64_t nextLook = time.monotonicMicros();
  bool causeSeen = false;
  for (int64_t now = time.monotonicMicros(); now < until; now = time.monotonicMicros()) {
    recorder.io.interrupts.checkpoint();
    if (watching && now >= nextLook) {
      if (!causeCleared(recorder, cause)) {
        causeSeen = true;
      } else if (causeSeen || !continuity.retriedAtFirstLook) {
        continuity.retriedAtFirstLook = !causeSeen;
        recorder.log.write("wait", cause == WatchedCause::device
                                       ? "the device is back: trying at once"
                                       : "the directory can be written again: trying at once");
        return true;
      }
      nextLook = time.monotonicMicros() + lookEvery;
      now = time.monotonicMicros();
    }
    const int64_t wait = watching ? std::min(until, nextLook) - now : until - now;
    if (wait <= 0) continue;
    const std::string key = recorder.io.console.waitKeyFor(wait);
    if (key == keys::single(keys::kCtrlZ)) return false;
    if (!key.empty()) {
      recorder.log.write("wait", "a key: trying at once");
      break;
    }
  }
  continuity.retriedAtFirstLook = false;
  return true;
}

}  // namespace

std::string deviceErrorCause(const Recorder& recorder, const OperationError& failure) {
  const std::string& operation = failure.operation();
  const std::string& detail = failure.detail();
  const std::string message = failure.message();
  const bool portOpen = operation.rfind("open COM", 0) == 0;
  const bool dataFile = dataFileOperation(operation);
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
  continuity.retriedAtFirstLook = false;
  if (!continuity.outage) return;
  continuity.outage = false;
  const int64_t seconds =
      (recorder.io.time.monotonicMicros() - continuity.outageSinceMicros + 500'000) / 1'000'000;
  recorder.log.write("back", "recording again in " + recorder.state.naming.dataFileName +
                                 " after an outage of " + std::to_string(seconds) + " s");
  recorder.noticeLine.clear(Notice::deviceErrorCause);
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
  recorder.noticeLine.raise(Notice::deviceErrorCause, deviceErrorCause(recorder, failure));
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

  // A file that took data shows the port worked, though no record was
  // completed (a receiver without time sentences): the back-off starts over.
  // The first file does not count: the first set-up's header line is in it.
  const float endedNumber = state.naming.fileNumber;
  if (recorder.dataFile.anyWritten() && endedNumber >= 1) {
    state.continuity.recoveriesWithoutRecord = 0;
  }
  const bool nameFree = recorder.dataFile.closeAfterFailure();
  // An attempt that left no file (it failed before its file took a byte, or
  // before its file was made) leaves its number to the next attempt, so an
  // outage leaves no hole in the numbering: after SURVEY.000 comes SURVEY.001
  // however many attempts failed. A name that itself failed (taken by
  // something that cannot be moved aside, refused by the system) moves on.
  const bool reuseNumber = nameFree && endedNumber >= 1 &&
                           failure.message() != failure::kFileAlreadyOpen &&
                           failure.message() != failure::kBadFileName;
  if (!reuseNumber) recorder.dataFile.moveToNextName();
  state.continuity.dataErrorSeen = true;
  // What a rotation set up for its next file is no business of the file a
  // recovery opens: its first record writes its time.
  state.sampling.skipNextTimeWrite = false;
  recorder.noticeLine.clear(Notice::rotationHeld);
  const int delay = recoveryDelaySeconds(state.continuity.recoveriesWithoutRecord);
  console.locate(kNextFileNumber.row, kNextFileNumber.column);
  console.bell();
  console.setColor(kNextFileNumber.foreground, kNextFileNumber.background);
  console.printNumber(state.naming.fileNumber, PrintEnd::semicolon);
  console.print(recoveryLine(delay));
  recorder.log.write("device-error", failureDetails(recorder, failure) + "; next file " +
                                         state.naming.dataFileName +
                                         (reuseNumber ? " (the failed attempt left none)" : ""));
  state.continuity.recoveriesWithoutRecord = state.continuity.recoveriesWithoutRecord + 1;
  if (delay > 0) {
    recorder.log.write("wait", std::to_string(delay) + " s before the next attempt");
    if (!waitBeforeRetry(recorder, delay, watchedCause(failure))) {
      recorder.endReason = "Ctrl+Z during the wait before a recovery";
      return PhaseOutcome::terminate;
    }
  }
  return PhaseOutcome::done;
}

}  // namespace fixlog
