// fixlog: the program's entry. Reads FIXLOG.DEV, wires the Linux backends to
// the recorder and runs it in the working directory.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/device_file.h"
#include "control/program.h"
#include "platform/linux/disk_files.h"
#include "platform/linux/linux_ports.h"
#include "platform/linux/signals.h"
#include "platform/linux/system_time.h"
#include "platform/linux/terminal.h"
#include "platform/linux/tone_sinks.h"
#include "platform/serial_channel.h"

namespace {

constexpr const char* kDeviceFileName = "FIXLOG.DEV";

// FIXLOG.DEV is optional; when present it must be right.
bool readDeviceFile(fixlog::DeviceSettings& settings) {
  std::ifstream in(kDeviceFileName, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return true;
    std::fprintf(stderr, "fixlog: %s: %s\n", kDeviceFileName, std::strerror(errno));
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    settings = fixlog::parseDeviceFile(text.str());
  } catch (const fixlog::DeviceFileError& error) {
    std::fprintf(stderr, "fixlog: %s\n", error.what());
    return false;
  }
  return true;
}

}  // namespace

int main() {
  using namespace fixlog;
  // Before any thread starts, so the signals reach only the signal thread.
  blockProgramSignals();

  DeviceSettings devices;
  if (!readDeviceFile(devices)) return 2;

  Interrupts interrupts;
  LinuxTimeSource time;
  std::unique_ptr<ToneSink> sink = makeToneSink(devices.sound);
  ToneScheduler tones(time, *sink, interrupts);
  TerminalKeys keys(interrupts);
  Console console(keys, tones, interrupts);
  TerminalScreen terminal(console.screen());
  console.screen().setObserver(&terminal);
  SignalThread signals(interrupts, [&terminal] { terminal.resized(); });
  std::atexit([] { restoreTerminal(); });
  addFatalSignalCleanup([] { restoreTerminal(); });

  Clock clock(time);
  DiskFileSystem files;
  LinuxPorts device(devices.com1, devices.com2, interrupts);
  SerialChannel serial(device, time, interrupts);

  Recorder recorder(Platform{console, tones, clock, files, serial, interrupts, time});
  recorder.interactiveConsole = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  recorder.syncSystemClock = devices.clock == ClockMode::system;

  int status = runProgram(recorder);
  tones.silence();
  terminal.finish();
  return status;
}
