#pragma once

#include <optional>
#include <ostream>

namespace fixlog {

// fixlog runs without arguments; it answers only -h, --help and --version. Gives
// the exit status when the arguments end the program before it starts (help,
// version, a bad argument), nothing when it should run. Touches nothing but
// the two streams, so it comes before any terminal set-up.
std::optional<int> handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

}  // namespace fixlog
