#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/tone_sink.h"
#include "receiver/ntrip.h"
#include "state/sentence_choice_state.h"

namespace fixlog {

// program: the program's own clock follows the receiver; system: the
// machine's clock is set as well; chrony: the program's own clock, and each
// time record's sample goes to chronyd's SOCK reference clock.
enum class ClockMode { program, system, chrony };
// Which GLL sentences are positions: only fixes (status A, a mode other than
// N, fields present and in range), or every one as it comes, empty fields read as 0.
enum class PositionSentences { fixes, all };
// The time a record is stamped with: its position's own UTC time when the GLL
// carries one, or always the time sentence's that completes the line.
enum class RecordStamp { position, sentence };

// The least fix a record needs (MINFIX): by the receiver's GGA fix quality,
// each level also met by the better ones (RTK float meets dgps, RTK fixed float).
enum class FixLevel { any, gps, dgps, rtkFloat, rtkFixed };

// Start-up answers given beforehand (FIXLOG.DEV's INTERVAL, FILE, DECIMAL and
// HEADER, or fixlog's options of the same names), each as the text the
// operator would have typed (config/preset_answers); a question without one is asked.
struct PresetAnswers {
  std::optional<std::string> interval, file, decimal, header;
  bool complete() const { return interval && file && decimal && header; }
};

// FIXLOG.DEV: how the PC's devices map onto this machine.
struct DeviceSettings {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  ClockMode clock = ClockMode::program;
  // CLOCK = chrony:PATH: the socket chronyd's `refclock SOCK PATH` binds.
  std::string chronySocket;
  // CORRECTIONS: the caster's mountpoint whose RTCM goes to the receiver; none when off.
  std::optional<NtripMount> corrections;
  SoundMode sound = SoundMode::automatic;
  // POSITION and TIME: the sentences that give them (state/sentence_choice_state.h).
  PositionSentence position = PositionSentence::automatic;
  TimeSentence time = TimeSentence::automatic;
  PositionSentences positions = PositionSentences::fixes;
  RecordStamp stamp = RecordStamp::position;
  // The event log's path; empty for none (LOG = off).
  std::string log = "FIXLOG.LOG";
  // QUALITY: a quality file beside each data file.
  bool quality = true;
  // MINFIX and MAXHDOP: the quality gate; MAXHDOP 0 is no limit.
  FixLevel minFix = FixLevel::any;
  double maxHdop = 0;
  // AVERAGE: a tagged record's position is the mean of this many fixes (0: off).
  int average = 0;
  PresetAnswers answers;
};

}  // namespace fixlog
