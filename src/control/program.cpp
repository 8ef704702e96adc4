#include "control/program.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "acquisition/acquisition_loop.h"
#include "config/bad_config_report.h"
#include "config/config_reader.h"
#include "continuity/recovery.h"
#include "continuity/rotation.h"
#include "control/phase_table.h"
#include "platform/number_format.h"
#include "recorder/event_texts.h"
#include "setup/recording_setup.h"
#include "state/exit_status.h"
#include "state/operation_error.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

constexpr const char* kConfigFileName = "FIXLOG.CFG";

// The bad-configuration report, then the ordinary end.
PhaseOutcome reportAndEnd(Recorder& recorder) {
  reportBadConfig(recorder.io.console);
  const OperationError failure =
      recorder.lastFailure.value_or(OperationError(failure::kInputPastEnd));
  // "This program"'s directory is not where the file goes: the working
  // directory is. A first-time user is told how to get one there.
  if (failure.message() == failure::kFileNotFound) {
    recorder.io.console.print(
        recorder.samplesDirectory.empty()
            ? std::string("Run fixlog --init here to write a first FIXLOG.CFG and FIXLOG.DEV.")
            : "Run fixlog --init here, or copy " + recorder.samplesDirectory +
                  "/FIXLOG.CFG and FIXLOG.DEV");
  }
  std::optional<std::string> bytes;
  try {
    bytes = recorder.io.files.readWhole(kConfigFileName);
  } catch (const OperationError&) {
  }
  recorder.endExplanation = badConfigReason(failure, bytes ? &*bytes : nullptr);
  recorder.endReason = "bad configuration: " + recorder.endExplanation;
  recorder.exitStatus = exit_status::kBadSettings;
  recorder.log.write("start", startDetails(recorder.devices, recorder.config, false));
  return PhaseOutcome::done;
}

// What each phase runs. A new phase is one row here and its rows in
// kPhaseTable; `ended` runs nothing.
struct PhaseRunner {
  ProgramPhase phase;
  PhaseOutcome (*run)(Recorder&);
};
constexpr PhaseRunner kPhaseRunners[] = {
    {ProgramPhase::startUp, runStartPhase},
    {ProgramPhase::recordingSetup, runRecordingSetup},
    {ProgramPhase::resumedSetup, runResumedSetup},
    {ProgramPhase::acquisition, runAcquisition},
    {ProgramPhase::rotation, rotateDataFile},
    {ProgramPhase::recovery, recoverFromDeviceError},
    {ProgramPhase::terminating, terminateProgram},
    {ProgramPhase::badConfiguration, reportAndEnd},
};

PhaseOutcome runPhase(Recorder& recorder, ProgramPhase phase) {
  for (const PhaseRunner& runner : kPhaseRunners) {
    if (runner.phase == phase) return runner.run(recorder);
  }
  throw std::logic_error("the phase machine ran past its end");
}

// The outcome of a phase, counting what it throws of the program's own.
PhaseOutcome runCaught(Recorder& recorder, ProgramPhase phase, std::optional<ProgramEnd>& end) {
  try {
    return runPhase(recorder, phase);
  } catch (const OperationError& failure) {
    recorder.lastFailure = failure;
    return PhaseOutcome::operationError;
  } catch (const ProgramEnd& caught) {
    end = caught;
    return PhaseOutcome::programEnd;
  }
}

ProgramPhase lookUpNext(ProgramPhase phase, PhaseOutcome outcome) {
  if (std::optional<ProgramPhase> next = nextPhase(phase, outcome)) return *next;
  throw std::logic_error("the phase table has no transition from phase " +
                         std::to_string(static_cast<int>(phase)) + " on outcome " +
                         std::to_string(static_cast<int>(outcome)));
}

// Closes every open file; the screen keeps its contents.
void endProgram(Recorder& recorder) {
  recorder.log.write("end", recorder.endReason.empty() ? "Ctrl+Z" : recorder.endReason);
  recorder.link.closeAndRelease();
  endOpenRecord(recorder);
  recorder.dataFile.closeQuietly();
  recorder.dataFile.closeFinishedQualityFile();
  recorder.io.tones.silence();
}

}  // namespace

void showStartBanner(Console& console) {
  for (int i = 0; i < 4; ++i) console.print("");
  console.setColor(kBannerTitleColours.foreground, kBannerTitleColours.background);
  console.print("FIXLOG.EXE    Version 3.5    January 24/96");
  console.setColor(kBannerMakerColours.foreground, kBannerMakerColours.background);
  console.print("Trackwright");
  console.setColor(kBannerPurposeColours.foreground, kBannerPurposeColours.background);
  console.print("Field position logger for NMEA 0183 receivers");
  console.print("");
  console.setColor(kBannerEndColours.foreground, kBannerEndColours.background);
}

void waitThreeSeconds(Clock& clock, TimeSource& time, Interrupts& interrupts) {
  auto seconds = [&] { return parseNumber(text::mid(clock.timeText(), 7, 2)); };
  double target = seconds() + 3;
  if (target > 59) target -= 60;
  // The clock is read until its seconds show the target exactly; between reads
  // the program sleeps until the seconds shown next change, so it wakes once a
  // second. A stop ends the program at once; a break, since the pause reads no
  // keyboard, acts at the first question.
  while (seconds() != target) {
    if (interrupts.stopRequested()) throw ProgramEnd{ProgramEnd::Kind::stop};
    time.sleepUnlessStopped(Clock::microsUntilTextChanges(clock.nowMicros()), interrupts);
  }
}

PhaseOutcome runStartPhase(Recorder& recorder) {
  ConfigReader reader(recorder.io.files.openForReading(kConfigFileName));
  readReservedItems(reader);
  showStartBanner(recorder.io.console);
  waitThreeSeconds(recorder.io.clock, recorder.io.time, recorder.io.interrupts);
  readSettingItems(reader, recorder.config);
  checkSettings(recorder.config);
  recorder.log.write("start", startDetails(recorder.devices, recorder.config, true));
  if (recorder.syncSystemClock) {
    // The offset stays text until a time record converts it; one beyond number
    // range fails those records, not the configuration.
    double offset = 0;
    try {
      offset = parseNumber(recorder.config.hourOffset);
    } catch (const OperationError&) {
    }
    recorder.io.clock.enableSystemSync(offset);
  }
  recorder.io.console.clearScreen();
  return PhaseOutcome::done;
}

PhaseOutcome terminateProgram(Recorder& recorder) {
  // Tones asked for before the end (a rotation's, a record's) still start,
  // as when each waited for the one before; at most a second of them waits.
  recorder.io.tones.waitUntilLastStarted();
  recorder.link.closeAtEnd();
  endOpenRecord(recorder);
  recorder.dataFile.closeQuietly();
  recorder.dataFile.closeFinishedQualityFile();
  recorder.io.console.place(kFinalCursor);
  return PhaseOutcome::done;
}

int runProgram(Recorder& recorder) {
  return runPhases(recorder, ProgramPhase::startUp);
}

int runPhases(Recorder& recorder, ProgramPhase first) {
  ProgramPhase phase = first;
  std::optional<ProgramEnd> end;
  try {
    while (phase != ProgramPhase::ended) {
      phase = lookUpNext(phase, runCaught(recorder, phase, end));
    }
  } catch (...) {
    // Not one of the program's own failures: every completed line is on disk
    // already, so the files are closed and the caller reports what happened.
    recorder.endReason = "internal error";
    endProgram(recorder);
    throw;
  }
  if (!end) {
    endProgram(recorder);
    return recorder.exitStatus;
  }
  // A break, or keyboard input that ended while a question waited, shows
  // "*Break*"; a stop (SIGTERM, SIGHUP) ends quietly.
  if (end->kind != ProgramEnd::Kind::stop) recorder.io.console.breakNoticeBelowScreen();
  int status = exit_status::kEnded;
  switch (end->kind) {
    case ProgramEnd::Kind::stop:
      recorder.endReason = recorder.screenless ? "stop signal (SIGTERM, SIGINT or SIGHUP)"
                                               : "stop signal (SIGTERM or SIGHUP)";
      break;
    case ProgramEnd::Kind::breakRequest:
      recorder.endReason = "break (Ctrl+C or Ctrl+\\)";
      status = exit_status::kBreak;
      break;
    case ProgramEnd::Kind::inputEnded:
      // Nobody can type at a program whose input has ended: not an end asked for.
      recorder.endReason = "keyboard input ended";
      recorder.endExplanation = "keyboard input ended";
      status = exit_status::kKeyboardEnded;
      break;
  }
  endProgram(recorder);
  if (end->kind == ProgramEnd::Kind::breakRequest && recorder.interactiveConsole) {
    try {
      recorder.io.console.exitPrompt();
    } catch (const ProgramEnd&) {
    }
  }
  return status;
}

}  // namespace fixlog
