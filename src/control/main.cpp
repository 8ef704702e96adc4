// fixlog: the program's entry. Reads FIXLOG.DEV, wires the Linux backends to
// the recorder and runs it in the working directory.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "config/device_file.h"
#include "config/preset_answers.h"
#include "control/command_line.h"
#include "control/program.h"
#include "linux_backends/chrony_socket.h"
#include "linux_backends/control_socket.h"
#include "linux_backends/disk_files.h"
#include "linux_backends/first_settings_files.h"
#include "linux_backends/linux_ports.h"
#include "linux_backends/log_file.h"
#include "linux_backends/ntrip_client.h"
#include "linux_backends/regular_file.h"
#include "linux_backends/serial_port.h"
#include "linux_backends/service_notifier.h"
#include "linux_backends/signals.h"
#include "linux_backends/system_time.h"
#include "linux_backends/terminal_keys.h"
#include "linux_backends/terminal_screen.h"
#include "linux_backends/tone_sinks.h"
#include "operator/remote_commands.h"
#include "platform/event_echo.h"
#include "platform/event_wait.h"
#include "receiver/receiver_channel.h"
#include "state/exit_status.h"
#include "state/text_ops.h"

namespace {

constexpr const char* kDeviceFileName = "FIXLOG.DEV";

// FIXLOG.DEV holds a handful of lines; anything larger is not one.
constexpr size_t kMaxDeviceFileBytes = 64 * 1024;

// The data files, their quality files and the event log are all written in
// the working directory: one the user cannot write in is said at once, before
// the questions, not found out after them.
bool directoryWritable() {
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  const int error = errno;
  char path[4096];
  const char* where = ::getcwd(path, sizeof path) ? path : ".";
  std::fprintf(stderr, "fixlog: cannot write in this directory (%s): %s\n",
               fixlog::text::withControlsEscaped(where, 400).c_str(), std::strerror(error));
  return false;
}

// Whether FIXLOG.CFG is there to be read (a regular file that opens).
bool configReadable() {
  const int fd = fixlog::openRegularFile("FIXLOG.CFG");
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// FIXLOG.DEV is optional; when present it must be right: a regular file, not
// too large, readable, and its lines understood.
bool readDeviceFile(fixlog::DeviceSettings& settings) {
  auto refuse = [](const char* problem) {
    std::fprintf(stderr, "fixlog: %s: %s\n", kDeviceFileName, problem);
    return false;
  };
  int fd = fixlog::openRegularFile(kDeviceFileName);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return refuse(errno == EINVAL ? "not a regular file" : std::strerror(errno));
  }
  fixlog::LimitedRead text;
  bool read = fixlog::readLimited(fd, kMaxDeviceFileBytes, text);
  int error = errno;
  ::close(fd);
  if (!read) return refuse(std::strerror(error));
  if (text.truncated) return refuse("larger than 64 KiB");
  try {
    settings = fixlog::parseDeviceFile(text.bytes);
  } catch (const fixlog::DeviceFileError& mistake) {
    std::fprintf(stderr, "fixlog: %s\n", mistake.what());
    return false;
  }
  return true;
}

// `fixlog --tag` and `--status`: the running recorder's reply on stdout and
// status 0, or why not on stderr.
int askRecorderAndSay(const std::string& request) {
  try {
    const std::string reply = fixlog::askRecorder(request);
    if (reply.starts_with("ok: ")) {
      std::string shown = reply.substr(4);
      if (!shown.ends_with('\n')) shown += '\n';
      std::fputs(shown.c_str(), stdout);
      return 0;
    }
    const std::string why = reply.starts_with("error: ") ? reply.substr(7) : reply;
    std::fprintf(stderr, "fixlog: %s\n", fixlog::text::withControlsEscaped(why, 400).c_str());
  } catch (const fixlog::ControlSocketError& refusal) {
    std::fprintf(stderr, "fixlog: %s\n", refusal.what());
  }
  return fixlog::exit_status::kNotAnswered;
}

// Which answers a run without a screen lacks, and where to give them.
void reportMissingAnswers(const fixlog::PresetAnswers& answers) {
  std::string missing;
  for (fixlog::StartUpQuestion question : fixlog::kStartUpQuestions) {
    if (presetSlot(answers, question)) continue;
    const std::string key(fixlog::questionKey(question));
    std::string option = "--";
    for (char c : key) option += static_cast<char>(c - 'A' + 'a');
    if (!missing.empty()) missing += ", ";
    missing += key + " (" + option + ")";
  }
  std::fprintf(stderr,
               "fixlog: no screen to ask the start-up questions on: give %s in FIXLOG.DEV or "
               "as options\n",
               missing.c_str());
}

// One line on stderr naming an exception the program did not expect.
void reportUnexpected(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fixlog: internal error: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "fixlog: internal error: unknown exception\n");
  }
}

// The last resort for an exception escaping any thread: the data files need
// nothing (every completed line is on disk), the terminal is put back.
[[noreturn]] void endOnUncaughtException() {
  fixlog::restoreTerminal();
  if (std::exception_ptr failure = std::current_exception()) {
    reportUnexpected(failure);
  } else {
    std::fprintf(stderr, "fixlog: internal error: terminated\n");
  }
  std::_Exit(fixlog::exit_status::kInternalError);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fixlog;
  // Before anything else, so that --help never touches the terminal.
  const CommandLine commandLine = handleCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitStatus) return *commandLine.exitStatus;
  if (commandLine.init) return writeFirstSettings(std::cout, std::cerr);
  if (commandLine.tag) return askRecorderAndSay("tag " + *commandLine.tag);
  if (commandLine.status) return askRecorderAndSay("status");
  // Before any thread starts, so the signals reach only the signal thread.
  blockProgramSignals();
  // A file-size limit reached is a full disk (the write fails with EFBIG and
  // recovery goes on), never the end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Before the keyboard goes raw: however the program ends from here on, the
  // terminal is put back.
  std::atexit([] { restoreTerminal(); });
  addFatalSignalCleanup([] { restoreTerminal(); });
  std::set_terminate(endOnUncaughtException);

  DeviceSettings devices;
  if (!readDeviceFile(devices)) return exit_status::kBadSettings;
  // An answer on the command line wins over FIXLOG.DEV's.
  for (StartUpQuestion question : kStartUpQuestions) {
    if (const auto& option = presetSlot(commandLine.answers, question)) {
      presetSlot(devices.answers, question) = option;
    }
  }
  if (!directoryWritable()) return exit_status::kBadSettings;
  // No screen is drawn for a run without a terminal to draw on; nobody can
  // answer a question there, so every answer must be given.
  const bool screenless = commandLine.noScreen || !isatty(STDOUT_FILENO);
  if (screenless && !devices.answers.complete()) {
    reportMissingAnswers(devices.answers);
    return exit_status::kBadSettings;
  }
  // Before any other thread starts: it sets the process's file mask for a moment.
  std::unique_ptr<ControlSocket> control;
  try {
    control = std::make_unique<ControlSocket>();
  } catch (const ControlSocketError& refusal) {
    std::fprintf(stderr, "fixlog: %s\n", refusal.what());
    return exit_status::kBadSettings;
  }
  // Recording goes on without it; only --tag and --status cannot reach it.
  if (!control->problem().empty()) {
    std::fprintf(stderr, "fixlog: no --tag or --status for this run: %s\n",
                 text::withControlsEscaped(control->problem(), 400).c_str());
  }

  Interrupts interrupts;
  LinuxTimeSource time;
  std::unique_ptr<ToneSink> sink = makeToneSink(devices.sound);
  ToneScheduler tones(time, *sink, interrupts);
  // Without a screen, keys come only from a terminal: stdin's bytes are no
  // answers then.
  TerminalKeys keys(interrupts, screenless && !isatty(STDIN_FILENO) ? -1 : STDIN_FILENO);
  if (screenless) keys.letBreakKeysSignal();
  Console console(keys, tones, interrupts);
  TerminalScreen::Options screenOptions = TerminalScreen::defaultOptions();
  if (screenless) screenOptions = TerminalScreen::Options{};
  Screen& model = console.screen();
  TerminalScreen terminal([&model](Frame& frame) { takeScreenChanges(model, frame); },
                          screenOptions);
  console.screen().setObserver(&terminal);
  SignalThread signals(
      interrupts, [&terminal] { terminal.resized(); }, screenless);
  ServiceNotifier notifier;

  Clock clock(time);
  DiskFileSystem files;
  LinuxPorts device(devices.com1, devices.com2, interrupts);
  ReceiverChannel serial(device, time, interrupts);
  // While recording, the program thread waits here alone (the loop's pass
  // calls it): on the receiver, the keyboard, the next tone, break and stop
  // requests and the next second.
  EventWait wait(interrupts);
  wait.watch(keys);
  keys.setWatched(true);
  wait.watch(tones);
  // The program's thread sends each frame itself just before it blocks.
  terminal.flushFromProgram();
  wait.watch(terminal);
  wait.watch(*control);
  // A watchdog is fed from the program thread's waits: the event wait wakes
  // for it, and the other waits feed it before they block.
  wait.watch(notifier);
  if (notifier.watchdogMicros() > 0) {
    keys.setLongestBlock(static_cast<int>(std::max<int64_t>(1, notifier.watchdogMicros() / 4000)));
  }
  auto flushScreen = [&terminal, &notifier] {
    terminal.flush();
    notifier.keepAlive();
  };
  // While recording, frames are paced: the wait wakes for one when it is due.
  wait.setBeforeBlocking([&terminal] { terminal.flush(false); });
  keys.setBeforeBlocking(flushScreen);
  // The program's other waits sleep in short steps (a modem line, a tone):
  // before each, the keyboard is read, so Ctrl+\ acts there too.
  time.setBeforeSleep([&terminal, &keys, &notifier] {
    terminal.flush();
    keys.service();
    notifier.keepAlive();
  });

  Recorder recorder(Platform{console, tones, clock, files, serial, wait, interrupts, time});
  recorder.interactiveConsole = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !screenless;
  recorder.screenless = screenless;
  recorder.onRecording = [&notifier] { notifier.recording(); };
  notifier.setStatusSource([&recorder] { return statusLine(recorder.state); });
  recorder.log.addListener(notifier);
  StreamSink stderrLines(STDERR_FILENO);
  EventEcho echo(stderrLines, time);
  if (screenless) {
    recorder.log.addListener(echo);
    wait.watch(echo);
  }
  control->setHandler(
      [&recorder](std::string_view request) { return answerRequest(recorder.state, request); });
  recorder.syncSystemClock = devices.clock == ClockMode::system;
  recorder.positionSentence = devices.position;
  recorder.timeSentence = devices.time;
  recorder.positionSentences = devices.positions;
  recorder.recordStamp = devices.stamp;
  recorder.devices = devices;
  recorder.samplesDirectory = installedSamplesDirectory();
  // CLOCK = chrony:PATH: chronyd disciplines the machine's clock from the
  // samples; the program keeps its own clock as with CLOCK = program.
  std::unique_ptr<ChronySocket> chrony;
  if (devices.clock == ClockMode::chrony) {
    chrony = std::make_unique<ChronySocket>(devices.chronySocket);
    recorder.referenceClock = chrony.get();
  }
  // CORRECTIONS: the caster's stream is fetched and written to the receiver
  // in the program's one wait, beside the reading.
  std::unique_ptr<NtripClient> corrections;
  if (devices.corrections) {
    corrections = std::make_unique<NtripClient>(*devices.corrections, serial, time);
    wait.watch(*corrections);
    recorder.corrections = corrections.get();
  }
  std::unique_ptr<LogFile> log;
  // Without a FIXLOG.CFG to read nothing is recorded, and nothing is left
  // behind in a directory that was perhaps the wrong one.
  if (!devices.log.empty() && configReadable()) {
    log = std::make_unique<LogFile>(devices.log);
    // The log must not write into the program's own files.
    for (const char* own : {"FIXLOG.CFG", kDeviceFileName}) {
      if (log->isFile(own)) log->refuse(std::string("it is ") + own);
    }
    files.keepClearOf(log->descriptor());
    recorder.log.attach(*log, time, clock);
    if (!log->problem().empty()) recorder.log.noteTrouble(log->problem());
  }

  int status = 0;
  std::exception_ptr failure;
  try {
    status = runProgram(recorder);
  } catch (...) {
    failure = std::current_exception();
    status = exit_status::kInternalError;
  }
  if (status == exit_status::kKeyboardEnded && !isatty(STDIN_FILENO)) {
    recorder.endExplanation += ": standard input is not a terminal";
  }
  tones.silence();
  terminal.finish();
  // Below the screen, once the terminal is itself again.
  // Paths and items come from the files as typed: shown escaped and cut.
  constexpr size_t kMaxShown = 400;
  if (!recorder.endExplanation.empty()) {
    std::fprintf(stderr, "fixlog: %s\n",
                 text::withControlsEscaped(recorder.endExplanation, kMaxShown).c_str());
  }
  if (!recorder.log.trouble().empty()) {
    std::fprintf(stderr, "fixlog: the event log could not be written: %s\n",
                 text::withControlsEscaped(recorder.log.trouble(), kMaxShown).c_str());
  }
  if (failure) reportUnexpected(failure);
  return status;
}
