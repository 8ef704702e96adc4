// fixlog: the program's entry. Reads FIXLOG.DEV, wires the Linux backends to
// the recorder and runs it in the working directory.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "config/device_file.h"
#include "control/command_line.h"
#include "control/program.h"
#include "platform/linux/disk_files.h"
#include "platform/linux/log_file.h"
#include "platform/linux/serial_port.h"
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

int main(int argc, char** argv) {
  using namespace fixlog;
  // Before anything else, so that --help never touches the terminal.
  if (auto status = handleCommandLine(argc, argv, std::cout, std::cerr)) return *status;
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
  LinuxSerialDevice device(devices.com1, devices.com2);
  SerialChannel serial(device, time, interrupts);

  Recorder recorder(Platform{console, tones, clock, files, serial, interrupts, time});
  recorder.interactiveConsole = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  recorder.syncSystemClock = devices.clock == ClockMode::system;
  recorder.timeSentence = devices.time;
  recorder.devices = devices;
  std::unique_ptr<LogFile> log;
  if (!devices.log.empty()) {
    log = std::make_unique<LogFile>(devices.log);
    recorder.log.attach(*log, time, clock);
    if (!log->problem().empty()) recorder.log.noteTrouble(log->problem());
  }

  int status = runProgram(recorder);
  tones.silence();
  terminal.finish();
  // Below the screen, once the terminal is itself again.
  if (!recorder.endExplanation.empty()) {
    std::fprintf(stderr, "fixlog: %s\n", recorder.endExplanation.c_str());
  }
  if (!recorder.log.trouble().empty()) {
    std::fprintf(stderr, "fixlog: the event log could not be written: %s\n",
                 recorder.log.trouble().c_str());
  }
  return status;
}
