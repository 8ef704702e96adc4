#include "platform/serial_channel.h"

#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

constexpr uint8_t kEndOfInput = 26;
// Waits for control lines look again this often, so a break request is
// honoured within 50 ms; elapsed time itself is counted in clock ticks.
constexpr int64_t kPollMicros = 10'000;

std::string openFailureCause(const std::string& message, const SerialSettings& s) {
  if (message == failure::kDeviceTimeout) {
    return "data-set-ready or carrier detect stayed low for " + std::to_string(s.openTimeout) +
           " ms (a cable without them needs ,DS0 among the options)";
  }
  return {};
}

// What lies behind a failed read, in the receiver's terms.
std::string readFailureCause(const std::string& message, bool gone, bool open) {
  if (!open) return "the port is not open";
  if (message == failure::kBufferOverflow) return "bytes were lost: the receive queue was full";
  if (message == failure::kInputPastEnd) return "the receiver sent Ctrl+Z (byte 26)";
  if (gone) return "the device hung up or was unplugged";
  return "a byte arrived with a line error (overrun, framing, parity or break)";
}

}  // namespace

SerialChannel::SerialChannel(SerialDevice& device, TimeSource& time, Interrupts& interrupts)
    : device_(device), time_(time), interrupts_(interrupts) {}

SerialChannel::~SerialChannel() {
  release();
}

template <typename Ready>
bool SerialChannel::waitFor(Ready ready, long timeoutMs) {
  const int64_t start = time_.monotonicMicros();
  for (;;) {
    if (ready()) return true;
    const int64_t ticks = (time_.monotonicMicros() - start) / kMicrosPerTick;
    if (ticks * kMicrosPerTick >= int64_t{timeoutMs} * 1000) return false;
    interrupts_.checkpoint();
    time_.sleepMicros(kPollMicros);
  }
}

bool SerialChannel::devicePresent(std::string_view openText) {
  try {
    return device_.present(parseOpenText(openText).port);
  } catch (const OperationError&) {
    return true;  // a text that cannot open fails as it is, present or not
  }
}

void SerialChannel::open(std::string_view openText) {
  const SerialSettings s = parseOpenText(openText);
  if (open_) throw OperationError(failure::kFileAlreadyOpen);
  try {
    openPort(s);
  } catch (const OperationError& e) {
    throw OperationError(e.message(), "open COM" + std::to_string(s.port),
                         e.detail().empty() ? openFailureCause(e.message(), s) : e.detail());
  }
}

void SerialChannel::openPort(const SerialSettings& s) {
  queue_.reset(static_cast<size_t>(s.receiveBufferSize), s.parityCheck && s.parity != Parity::none);
  device_.open(s.port, s, queue_);
  try {
    device_.setDtr(true);
    if (!s.rtsOff) device_.setRts(true);
    queue_.clear();
    afterEndOfInput_ = false;
    if (s.openTimeout > 0) {
      auto peerReady = [&] {
        const ModemLines lines = device_.modemLines();
        return (s.dsrTimeout == 0 || lines.dsr) && (s.cdTimeout == 0 || lines.cd);
      };
      if (!waitFor(peerReady, s.openTimeout)) throw OperationError(failure::kDeviceTimeout);
    }
  } catch (...) {
    device_.release();
    queue_.clear();
    throw;
  }
  settings_ = s;
  open_ = true;
}

std::string SerialChannel::readLine() try {
  if (!open_) throw OperationError(failure::kDeviceIoError);
  std::string line;
  bool afterLineFeed = false;  // the last byte kept was an LF
  for (;;) {
    const uint8_t byte = queue_.take(interrupts_);
    if (afterEndOfInput_) {
      if (byte == ' ') continue;
      afterEndOfInput_ = false;
      if (byte == ',' || byte == '\r') continue;
    }
    if (byte == 0) continue;
    if (byte == kEndOfInput && settings_.asciiMode) {
      if (line.empty()) throw OperationError(failure::kInputPastEnd);
      afterEndOfInput_ = true;
      return line;
    }
    // A CR ends the line, and the LF a receiver sends after it stays queued
    // for the next one; a CR straight after LFs is part of the line.
    if (byte == '\r' && !afterLineFeed) return line;
    afterLineFeed = byte == '\n';
    if (line.size() < kMaxLine) line += static_cast<char>(byte);
  }
} catch (const OperationError& e) {
  throw OperationError(e.message(), "read COM" + std::to_string(settings_.port),
                       readFailureCause(e.message(), queue_.isGone(), open_));
}

bool SerialChannel::sendByteWithSignals(uint8_t byte) {
  // An outgoing byte waits for each signal its time-out names.
  auto signal = [&](bool ModemLines::*line) {
    return [this, line] { return queue_.isGone() || device_.modemLines().*line; };
  };
  if (settings_.ctsTimeout && !waitFor(signal(&ModemLines::cts), settings_.ctsTimeout))
    return false;
  if (settings_.dsrTimeout && !waitFor(signal(&ModemLines::dsr), settings_.dsrTimeout))
    return false;
  if (settings_.cdTimeout && !waitFor(signal(&ModemLines::cd), settings_.cdTimeout)) return false;
  if (queue_.isGone()) return true;
  try {
    device_.writeByte(byte);
  } catch (const OperationError&) {
    // The device vanished under us; there is no receiver left to tell.
  }
  return true;
}

void SerialChannel::close() {
  if (!open_) return;
  // A vanished device is released without the goodbye byte, so that a
  // channel never stays wedged open on hardware that has gone.
  if (settings_.asciiMode && !queue_.isGone() && !sendByteWithSignals(kEndOfInput)) {
    throw OperationError(failure::kDeviceTimeout, "close COM" + std::to_string(settings_.port),
                         "a control line stayed low: the end byte could not be sent");
  }
  device_.drain();
  device_.setDtr(false);
  device_.setRts(false);
  release();
}

void SerialChannel::release() {
  if (open_) device_.release();
  open_ = false;
  afterEndOfInput_ = false;
  queue_.clear();
}

}  // namespace fixlog
