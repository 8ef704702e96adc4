#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fixlog {

enum class ReceiverPath { closed, open, readOnly };

// What the recording loop's wait watches for the receiver's next bytes.
struct ReceiverWait {
  static constexpr int64_t kNoLimit = INT64_MAX;
  // Readable when more bytes are there; -1 when there is nothing to watch
  // (the bytes are left to gather first, or the device has gone).
  int descriptor = -1;
  // The channel's own limit on the wait: how long a trickle gathers.
  int64_t withinMicros = kNoLimit;
};

// The receiver's line as the recorder uses it, whatever carries it (a serial
// port, TCP, gpsd): open with an open text, read lines,
// close. Every failure raises OperationError with its message.
class Channel {
 public:
  virtual ~Channel() = default;
  // Opening an open channel raises "File already open".
  virtual void open(std::string_view openText) = 0;
  // The next line received, without its terminator. Waits without limit,
  // honouring Interrupts (may throw ProgramEnd).
  virtual std::string readLine() = 0;
  // The recording loop's side, which does the waiting itself. takeLine() is
  // the next line among the bytes at hand and those the system holds now,
  // without waiting: nothing when no line has ended yet. A channel that
  // cannot tell waits for the line.
  virtual std::optional<std::string> takeLine() { return readLine(); }
  // Called just before each of the loop's waits: what to watch.
  virtual ReceiverWait beginWait() { return {}; }
  // Sends the end-of-input byte and releases the port; closing a closed
  // channel does nothing. May raise "Device timeout" and stay open.
  virtual void close() = 0;
  // Releases the port whatever state it is in, without waiting; never raises.
  virtual void release() = 0;
  virtual bool isOpen() const = 0;
  // Whether the device the open text names is there to be opened (see
  // ReceiverDevice::present); true where the channel cannot tell.
  virtual bool devicePresent(std::string_view openText) {
    (void)openText;
    return true;
  }
  // When the bytes of the epoch the last line belongs to began to come
  // (monotonic microseconds): the first read after a silence in the stream,
  // or, when no silence came within the second before, the line's own read.
  // Nothing from a channel that cannot tell.
  virtual std::optional<int64_t> lastLineEpochMicros() const { return std::nullopt; }
  // Writes bytes to the receiver without waiting (corrections for an RTK
  // receiver); returns how many it took, 0 when it can take none now.
  virtual size_t sendToReceiver(std::string_view bytes) {
    (void)bytes;
    return 0;
  }
  // Whether sendToReceiver can reach the receiver: the port is open and its
  // device can be written to (gpsd's watch cannot).
  virtual ReceiverPath receiverPath() const { return ReceiverPath::closed; }
};

}  // namespace fixlog
