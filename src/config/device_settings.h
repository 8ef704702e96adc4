#pragma once

#include <string>

namespace fixlog {

enum class ClockMode { program, system };
enum class SoundMode { automatic, speaker, audio, off };
// The sentence that carries the time: ZDA, or RMC for receivers that send no ZDA.
enum class TimeSentence { zda, rmc };

// FIXLOG.DEV: how the PC's devices map onto this machine.
struct DeviceSettings {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  ClockMode clock = ClockMode::program;
  SoundMode sound = SoundMode::automatic;
  TimeSentence time = TimeSentence::zda;
  // The event log's path; empty for none (LOG = off).
  std::string log = "FIXLOG.LOG";
};

}  // namespace fixlog
