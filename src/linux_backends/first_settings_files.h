#pragma once

#include <ostream>
#include <string>

namespace fixlog {

// `fixlog --init`: writes a first FIXLOG.CFG and FIXLOG.DEV in the working
// directory and says on `out` what to edit. COM1 is the first receiver
// under /dev/serial/by-id when one is plugged in, else /dev/ttyUSB0; the hour
// offset is this machine's zone's. Never writes over a file: when either
// exists, neither is written and `err` says so. Returns the exit status.
int writeFirstSettings(std::ostream& out, std::ostream& err);

// The directory of the installed samples (PREFIX/share/doc/fixlog beside
// PREFIX/bin/fixlog) when they are there; empty otherwise.
std::string installedSamplesDirectory();

}  // namespace fixlog
