#pragma once

#include <optional>
#include <ostream>

namespace fixlog {

// What fixlog's arguments ask for: it runs without arguments; it answers -h,
// --help and --version, and --init writes a first FIXLOG.CFG and FIXLOG.DEV.
struct CommandLine {
  // The exit status when the arguments end the program before it starts
  // (help, version, a bad argument); nothing when it should go on.
  std::optional<int> exitStatus;
  bool init = false;
};

// Touches nothing but the two streams, so it comes before any terminal set-up.
CommandLine handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err);

}  // namespace fixlog
