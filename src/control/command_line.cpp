/*
 * Builds a parser with no options of its own beyond the help and version flags the shared style
 * adds, then lets it judge the arguments.
 */
#include "control/command_line.h"

#include "control/command_style.h"

namespace fixlog {

std::optional<int> handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
  CLI::App app("Records an NMEA 0183 receiver's positions; run it where FIXLOG.CFG is.", "fixlog");
  cli::applyStyle(app, "fixlog [-h | --help | --version]");
  return cli::parse(app, argc, argv, out, err);
}

}  // namespace fixlog
