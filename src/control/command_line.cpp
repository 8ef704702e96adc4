#include "control/command_line.h"

#include "control/command_style.h"

namespace fixlog {

CommandLine handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err) {
  CLI::App app("Records an NMEA 0183 receiver's positions; run it where FIXLOG.CFG is.", "fixlog");
  cli::applyStyle(app, "fixlog [--init | -h | --help | --version]");
  CommandLine line;
  app.add_flag("--init", line.init,
               "write a first FIXLOG.CFG and FIXLOG.DEV here (never over a file), and end");
  line.exitStatus = cli::parse(app, argc, argv, out, err);
  return line;
}

}  // namespace fixlog
