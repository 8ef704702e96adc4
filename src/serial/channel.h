#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fixlog {

// The serial line as the recorder uses it: open with an open text, read lines,
// close. Every failure raises OperationError with its message.
class Channel {
 public:
  virtual ~Channel() = default;
  // Opening an open channel raises "File already open".
  virtual void open(std::string_view openText) = 0;
  // The next line received, without its terminator. Waits without limit,
  // honouring Interrupts (may throw ProgramEnd).
  virtual std::string readLine() = 0;
  // The next line if one comes within `timeoutMicros`; nothing when the time
  // passes first or, when `keyWakes`, a key is typed. A channel that cannot
  // tell waits for the line.
  virtual std::optional<std::string> readLineFor(int64_t timeoutMicros, bool keyWakes) {
    (void)timeoutMicros;
    (void)keyWakes;
    return readLine();
  }
  // Sends the end-of-input byte and releases the port; closing a closed
  // channel does nothing. May raise "Device timeout" and stay open.
  virtual void close() = 0;
  // Releases the port whatever state it is in, without waiting; never raises.
  virtual void release() = 0;
  virtual bool isOpen() const = 0;
  // Whether the device the open text names is there to be opened (see
  // SerialDevice::present); true where the channel cannot tell.
  virtual bool devicePresent(std::string_view openText) {
    (void)openText;
    return true;
  }
};

}  // namespace fixlog
