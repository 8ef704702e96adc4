#include "control/command_line.h"

#include <string_view>

#include "state/version.h"

namespace fixlog {
namespace {

constexpr const char* kHelp = R"(Usage: fixlog
       fixlog --help | --version

Field position logger for NMEA 0183 receivers. Start it without arguments in
the directory that holds FIXLOG.CFG: it asks for the sampling interval, the
data file's name, the output form and a header line, then records positions
and local times from the receiver on COM1 or COM2 into NAME.000, NAME.001, ...
FIXLOG.DEV beside FIXLOG.CFG maps the ports to devices. While recording:
Ctrl+P pauses, Ctrl+X re-opens the port, Ctrl+Z ends, Enter tags the next
record. FIXLOG.TXT explains every item of FIXLOG.CFG; see also fixlog(1).

Options:
  --help     show this text
  --version  show the version
)";

}  // namespace

std::optional<int> handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    out << kHelp;
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    out << "fixlog " << FIXLOG_VERSION << "\n";
    return 0;
  }
  // The first argument that is not a lone --help or --version.
  const bool helpOrVersion = argument == "--help" || argument == "--version";
  const std::string_view bad = helpOrVersion ? std::string_view(argv[2]) : argument;
  err << "fixlog: unexpected argument '" << bad
      << "': fixlog takes no arguments (see fixlog --help)\n";
  return 2;
}

}  // namespace fixlog
