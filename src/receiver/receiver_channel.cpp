#include "receiver/receiver_channel.h"

#include <algorithm>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

bool printableText(uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7f) || byte == '\t';
}

constexpr uint8_t kEndOfInput = 26;
// Waits for control lines look again this often, so a break request is
// honoured within 50 ms; elapsed time itself is counted in clock ticks.
constexpr int64_t kPollMicros = 10'000;
// A read this short means the bytes trickle in. The rest of the line gathers
// with the system for as long as this many bytes take at the line's speed,
// within these bounds: at most 50 ms more before a line's last byte is read.
constexpr size_t kShortRead = 64;
constexpr int64_t kMinGatherMicros = 20'000;
constexpr int64_t kMaxGatherMicros = 50'000;
// A pause in the stream this long, longer than any gather wait, ends an epoch.
constexpr int64_t kEpochSilenceMicros = 60'000;
// An epoch's bytes come within a second at any rate a receiver sends.
constexpr int64_t kMaxEpochMicros = 1'000'000;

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

ReceiverChannel::ReceiverChannel(ReceiverDevice& device, TimeSource& time, Interrupts& interrupts)
    : device_(device), time_(time), interrupts_(interrupts), ownWait_(interrupts) {}

ReceiverChannel::~ReceiverChannel() {
  release();
}

template <typename Ready>
bool ReceiverChannel::waitFor(Ready ready, long timeoutMs) {
  const int64_t start = time_.monotonicMicros();
  for (;;) {
    if (ready()) return true;
    const int64_t ticks = (time_.monotonicMicros() - start) / kMicrosPerTick;
    if (ticks * kMicrosPerTick >= int64_t{timeoutMs} * 1000) return false;
    interrupts_.checkpoint();
    time_.sleepMicros(kPollMicros);
  }
}

bool ReceiverChannel::devicePresent(std::string_view openText) {
  try {
    return device_.present(parseOpenText(openText).port);
  } catch (const OperationError&) {
    return true;  // a text that cannot open fails as it is, present or not
  }
}

void ReceiverChannel::open(std::string_view openText) {
  const SerialSettings s = parseOpenText(openText);
  if (open_) throw OperationError(failure::kFileAlreadyOpen);
  try {
    openPort(s);
  } catch (const OperationError& e) {
    throw OperationError(e.message(), "open COM" + std::to_string(s.port),
                         e.detail().empty() ? openFailureCause(e.message(), s) : e.detail());
  }
}

void ReceiverChannel::openPort(const SerialSettings& s) {
  queue_.reset(static_cast<size_t>(s.receiveBufferSize), s.parityCheck && s.parity != Parity::none);
  device_.open(s.port, s, queue_);
  try {
    device_.setDtr(true);
    if (!s.rtsOff) device_.setRts(true);
    queue_.clear();
    forgetInput();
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
  // Ten bits a byte on the line.
  gatherMicros_ = std::clamp<int64_t>(
      static_cast<int64_t>(kShortRead) * 10 * 1'000'000 / std::max<long>(s.speed, 1),
      kMinGatherMicros, kMaxGatherMicros);
  open_ = true;
}

void ReceiverChannel::forgetInput() {
  heldStart_ = heldEnd_ = 0;
  deviceAsked_ = trickling_ = false;
  partial_.clear();
  partialBinary_ = false;
  afterCarriageReturn_ = lastLineBinary_ = false;
}

bool ReceiverChannel::refill() {
  if (heldStart_ < heldEnd_) return true;
  heldStart_ = 0;
  heldEnd_ = queue_.takeSome(held_, sizeof held_);
  if (heldEnd_ > 0) return true;
  // The device is asked once a wake: a read that found less than the queue
  // holds took all there was, and asking again would only find nothing.
  if (deviceAsked_) return false;
  const size_t most = std::min(sizeof held_, queue_.capacity());
  size_t received = 0;
  const size_t direct = device_.receiveInto(held_, most, received);
  deviceAsked_ = received > 0 && received < most;
  if (received > 0) trickling_ = received < kShortRead;
  const bool afterIdleWait = waitBeganIdle_;
  waitBeganIdle_ = false;
  heldEnd_ = direct > 0 ? direct : queue_.takeSome(held_, sizeof held_);
  if (heldEnd_ == 0) return false;
  broughtMicros_ = time_.monotonicMicros();
  // The first bytes after a silence: a new epoch began to come.
  if (afterIdleWait && broughtMicros_ - waitBeganMicros_ >= kEpochSilenceMicros) {
    burstMicros_ = broughtMicros_;
  }
  return true;
}

bool ReceiverChannel::cutLine(std::string& line) {
  auto ended = [&] {
    lastLineBinary_ = partialBinary_;
    lineBroughtMicros_ = broughtMicros_;
    lineBurstMicros_ = burstMicros_;
    // Copied, not swapped, so the line being cut keeps its room for the next.
    line.assign(partial_);
    partial_.clear();
    partialBinary_ = false;
    return true;
  };
  while (refill()) {
    // A run of printable text joins the line at once; only the bytes that
    // end, mark or follow a line end are looked at one by one.
    if (!afterCarriageReturn_ && !afterEndOfInput_) {
      const uint8_t* run = held_ + heldStart_;
      const uint8_t* held = held_ + heldEnd_;
      const size_t length = static_cast<size_t>(std::find_if_not(run, held, printableText) - run);
      if (length > 0) {
        const size_t kept = std::min(length, kMaxLine - partial_.size());
        partial_.append(reinterpret_cast<const char*>(run), kept);
        heldStart_ += length;
        continue;
      }
    }
    const uint8_t byte = held_[heldStart_++];
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (byte == '\n') continue;  // CR LF is one line end
    }
    if (afterEndOfInput_) {
      if (byte == ' ') continue;
      afterEndOfInput_ = false;
      if (byte == ',' || byte == '\n') continue;
      if (byte == '\r') {
        afterCarriageReturn_ = true;
        continue;
      }
    }
    if (byte == 0) continue;
    // Ctrl+Z ends the input only in text: inside a binary frame, or at the
    // start of a line that a binary frame's CR or LF began, it is data.
    const bool inText = !partialBinary_ && !(partial_.empty() && lastLineBinary_);
    if (byte == kEndOfInput && settings_.asciiMode && inText) {
      if (partial_.empty()) throw OperationError(failure::kInputPastEnd);
      afterEndOfInput_ = true;
      return ended();
    }
    // A line ends at CR, at LF, or at CR LF.
    if (byte == '\r' || byte == '\n') {
      afterCarriageReturn_ = byte == '\r';
      return ended();
    }
    if (!printableText(byte)) partialBinary_ = true;
    if (partial_.size() < kMaxLine) partial_ += static_cast<char>(byte);
  }
  return false;
}

ReceiverWait ReceiverChannel::beginWait() {
  // The device is asked again once the wait has ended.
  deviceAsked_ = false;
  waitBeganIdle_ = false;
  if (trickling_) {
    // The line comes a few bytes at a time (a UART at its baud rate): let
    // the rest gather with the system instead of waking for every few bytes.
    trickling_ = false;
    return {-1, gatherMicros_};
  }
  // A wait that begins with nothing at hand and ends with the device's bytes
  // after a silence saw the first bytes of a new epoch come.
  waitBeganIdle_ = heldStart_ >= heldEnd_ && queue_.size() == 0;
  waitBeganMicros_ = time_.monotonicMicros();
  return {device_.inputDescriptor(), ReceiverWait::kNoLimit};
}

std::optional<int64_t> ReceiverChannel::lastLineEpochMicros() const {
  if (lineBroughtMicros_ == 0) return std::nullopt;
  // An epoch longer than a second had no silence before it that this
  // channel saw: the line's own read is the nearest instant known.
  if (lineBurstMicros_ == 0 || lineBroughtMicros_ - lineBurstMicros_ >= kMaxEpochMicros) {
    return lineBroughtMicros_;
  }
  return lineBurstMicros_;
}

size_t ReceiverChannel::sendToReceiver(std::string_view bytes) {
  if (!open_ || queue_.isGone()) return 0;
  return device_.writeSome(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

ReceiverPath ReceiverChannel::receiverPath() const {
  if (!open_ || queue_.isGone()) return ReceiverPath::closed;
  return device_.writable() ? ReceiverPath::open : ReceiverPath::readOnly;
}

std::string ReceiverChannel::readLine() {
  for (;;) {
    if (std::optional<std::string> line = takeLine()) return *line;
    const ReceiverWait next = beginWait();
    if (device_.inputDescriptor() < 0) {
      // Bytes that come when the device is asked (a test's source): asked
      // again at once.
      interrupts_.checkpoint();
      continue;
    }
    ownWait_.wait(next.descriptor, next.withinMicros, false);
  }
}

std::optional<std::string> ReceiverChannel::takeLine() try {
  if (!open_) throw OperationError(failure::kDeviceIoError);
  std::string line;
  if (cutLine(line)) return line;
  return std::nullopt;
} catch (const OperationError& e) {
  // The partial line is lost; bytes after the failure stay for the next read.
  partial_.clear();
  partialBinary_ = false;
  throw OperationError(e.message(), "read COM" + std::to_string(settings_.port),
                       readFailureCause(e.message(), queue_.isGone(), open_));
}

bool ReceiverChannel::sendByteWithSignals(uint8_t byte) {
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

void ReceiverChannel::close() {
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

void ReceiverChannel::release() {
  if (open_) device_.release();
  open_ = false;
  afterEndOfInput_ = false;
  queue_.clear();
  forgetInput();
}

}  // namespace fixlog
