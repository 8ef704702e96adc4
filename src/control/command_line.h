#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "config/device_settings.h"

namespace fixlog {

// What fixlog's arguments ask for: with none it records, asking the start-up
// questions; it answers -h, --help and --version, and --init writes a first
// FIXLOG.CFG and FIXLOG.DEV.
struct CommandLine {
  // The exit status when the arguments end the program before it starts
  // (help, version, a bad argument); nothing when it should go on.
  std::optional<int> exitStatus;
  bool init = false;
  // --interval, --file, --decimal, --header: answers given beforehand, as the
  // operator would have typed them; they win over FIXLOG.DEV's.
  PresetAnswers answers;
  // --no-screen: no status screen; the events go to stderr one line each.
  bool noScreen = false;
  // --tag TEXT: hand a tag to the FIXLOG recording in this directory.
  std::optional<std::string> tag;
  // --status: print what the FIXLOG recording in this directory is doing.
  bool status = false;
};

// Touches nothing but the two streams, so it comes before any terminal set-up.
CommandLine handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err);

}  // namespace fixlog
