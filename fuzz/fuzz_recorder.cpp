// The whole recorder against the fakes: typed keys and a receiver's byte
// stream, in any mix. Whatever comes, the program ends through one of its own
// ends (never an exception of another kind, never a hang), and the data files
// hold only whole lines ended by CR LF but for the last.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "control/program.h"
#include "state/exit_status.h"
#include "testing/recorder_harness.h"

namespace {

const char* const kFailures[] = {
    fixlog::failure::kDeviceIoError, fixlog::failure::kBufferOverflow,
    fixlog::failure::kDeviceTimeout, fixlog::failure::kInputPastEnd,
    fixlog::failure::kDiskFull,
};
const char* const kOffsets[] = {"-8", "0", "5.5", "1E999", "x", "23", "-30", ""};
const float kRotations[] = {30, 0, 1, -1, 1e30f, 59, 61, 0.5f};

// Keys: each byte a key, but 0 joins the next byte as an extended key.
void typeKeys(fixlog::FakeKeys& keys, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      keys.press(std::string{'\0', bytes[i + 1]});
      ++i;
    } else {
      keys.press(std::string(1, bytes[i]));
    }
  }
}

// The receiver: lines ended by CR, as the channel returns them; a line that
// is byte 1 and a digit is a channel failure instead.
void scriptReceiver(fixlog::ScriptedChannel& receiver, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t end = bytes.find('\r');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    if (line.size() == 2 && line[0] == '\x01') {
      receiver.fail(kFailures[static_cast<uint8_t>(line[1]) % std::size(kFailures)]);
    } else {
      receiver.line(std::string(line));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the configuration's options; byte 1: the rotation; byte 2: how
  // many of the bytes after it are typed keys; the rest is the receiver's.
  if (size < 3) return 0;
  fixlog::RecorderHarness h;
  const uint8_t options = data[0];
  fixlog::RecorderConfig& config = h.recorder.config;
  config.nmeaMode = options & 1 ? "0" : "1";
  config.autoRecover = options & 2 ? "Y" : "N";
  config.soundOn = options & 4 ? "Y" : "N";
  config.intervalMode = options & 8 ? 0 : 1;
  config.hourOffset = kOffsets[(options >> 4) & 7];
  config.rotationMinutes = kRotations[data[1] % std::size(kRotations)];
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t keyBytes = std::min<size_t>(data[2], rest.size());
  typeKeys(h.keys, rest.substr(0, keyBytes));
  scriptReceiver(h.receiver, rest.substr(keyBytes));

  // An operator who never comes back to a pause or a recovery wait: after ten
  // minutes of the fake clock asleep the program is stopped, as by SIGTERM.
  h.time.setSleepHook([&h](int64_t) {
    if (h.time.totalSleptMicros() > int64_t{600} * 1'000'000) h.interrupts.requestStop();
  });

  // One of the program's own ends: asked for, a device error without
  // recovery, the keys running out, a break.
  namespace status = fixlog::exit_status;
  const int ended = fixlog::runPhases(h.recorder, fixlog::ProgramPhase::recordingSetup);
  if (ended != status::kEnded && ended != status::kDeviceError && ended != status::kKeyboardEnded &&
      ended != status::kBreak) {
    std::abort();
  }

  // Every file closed; every line of it ended by CR LF, with no CR or LF
  // inside, but for the last, unfinished line.
  if (h.files.openCount() != 0) std::abort();
  for (const auto& file : h.files.opened()) {
    const std::string contents = h.files.contents(file->name);
    std::string_view text = contents;
    for (size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
      if (text.substr(0, end).find_first_of("\r\n") != std::string_view::npos) std::abort();
      text.remove_prefix(end + 2);
    }
  }
  return 0;
}
