#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/device_settings.h"
#include "config/recorder_config.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/corrections.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/loop_wait.h"
#include "platform/reference_clock.h"
#include "platform/time_source.h"
#include "platform/tones.h"
#include "receiver/channel.h"
#include "recorder/data_file.h"
#include "recorder/notice_line.h"
#include "recorder/receiver_link.h"
#include "state/exit_status.h"
#include "state/operation_error.h"
#include "state/program_phase.h"
#include "state/recorder_state.h"

namespace fixlog {

// The services the recorder runs on; real backends in the program, fakes in tests.
struct Platform {
  Console& console;
  ToneScheduler& tones;
  Clock& clock;
  FileSystem& files;
  Channel& receiver;
  // The recording loop's one wait: the receiver, the keyboard, the tones,
  // the screen's frames and every other watched input.
  LoopWait& wait;
  Interrupts& interrupts;
  TimeSource& time;
};

// Everything one run of the recorder works on, passed by reference to every phase.
struct Recorder {
  explicit Recorder(Platform platform) : io(platform) {}

  // FIXLOG.CFG: filled by the start phase, then only read.
  RecorderConfig config;
  // The records each module keeps across phases (state/recorder_state.h).
  RecorderState state;
  Platform io;
  // The receiver link's opens and closes; the phases read through io.receiver.
  ReceiverLink link{io.receiver, config};

  // From FIXLOG.DEV and the terminal, set by main before the first phase and
  // then only read.
  // False when the console is redirected: no exit prompt after a break.
  bool interactiveConsole = true;
  // No screen is drawn (--no-screen, or stdout not a terminal): SIGINT stops.
  bool screenless = false;
  // Called after every set-up, once a data file and the port are open (the
  // service manager is told the recorder is ready).
  std::function<void()> onRecording;
  // CLOCK = system in FIXLOG.DEV: every time record also sets the machine's clock.
  bool syncSystemClock = false;
  // POSITION and TIME in FIXLOG.DEV: the sentences that play the position's
  // and the time's part, or automatic (the receiver's stream decides).
  PositionSentence positionSentence = PositionSentence::automatic;
  TimeSentence timeSentence = TimeSentence::automatic;
  // POSITIONS in FIXLOG.DEV: whether a GLL must be a fix to be a position.
  PositionSentences positionSentences = PositionSentences::fixes;
  // STAMP in FIXLOG.DEV: whose time a record's time field is.
  RecordStamp recordStamp = RecordStamp::position;
  // CLOCK = chrony:PATH: where each time record's clock sample goes; none
  // otherwise.
  ReferenceClock* referenceClock = nullptr;
  // CORRECTIONS = ntrip://...: the corrections fetched for the receiver;
  // none otherwise.
  CorrectionsFeed* corrections = nullptr;
  // Where the installed samples are, for the missing-configuration report;
  // empty when the program runs from a build.
  std::string samplesDirectory;
  // FIXLOG.DEV as read, for the event log's start line.
  DeviceSettings devices;
  // Written by every phase that has an event to note; never read back.
  EventLog log;
  // Row 17: every module's notices (state.notices) on the console.
  NoticeLine noticeLine{io.console, state.notices};
  // The data file and its quality file. Opened by set-up, closed by rotation,
  // recovery, the resumed set-up and the end of the program. Declared after
  // every member it is handed, so those are made before it and outlive it.
  DataFile dataFile{io.files, io.time, log, noticeLine, state.naming, state.quality, devices};

  // Why the program ended, for the log's last line; and, when the end came
  // from a fault, the one line that explains it on stderr. Written by the
  // phases that end the program (the runner, the bad-configuration report,
  // recovery), read by the runner and main.
  std::string endReason;
  std::string endExplanation;
  // The exit status of an end the runner does not decide itself (the
  // bad-configuration report, a device error with recovery off): one of
  // exit_status, written by the phase that ends the program.
  int exitStatus = exit_status::kEnded;
  // The failure the error phase in force is dealing with: written by the
  // runner when it catches one, read by the bad-configuration report and recovery.
  std::optional<OperationError> lastFailure;
};

}  // namespace fixlog
