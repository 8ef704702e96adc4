#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "config/device_settings.h"

namespace fixlog {

// What fixlog's options ask for.
struct CommandLine {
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

// Reads fixlog's options into `given`. Gives the exit status when the
// arguments end the program before it starts (help, version, a bad
// argument: one line on `err`, status 2), nothing when it should run.
// Touches nothing but the two streams, so it comes before any terminal
// set-up.
std::optional<int> handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, CommandLine& given);

}  // namespace fixlog
