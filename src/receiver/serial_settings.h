#pragma once

#include <array>
#include <string_view>

namespace fixlog {

enum class Parity { none, odd, even, mark, space };

// What an open text asks of the serial port. Timeouts are in milliseconds.
struct SerialSettings {
  int port = 0;  // 1 for COM1, 2 for COM2
  long speed = 300;
  Parity parity = Parity::even;
  int dataBits = 7;
  int stopBits = 1;
  bool asciiMode = false;
  bool rtsOff = false;
  long ctsTimeout = 1000;
  long dsrTimeout = 1000;
  long cdTimeout = 0;
  long openTimeout = 10000;
  long receiveBufferSize = 512;
  long transmitBufferSize = 512;
  bool lfAfterCr = false;
  bool parityCheck = false;
};

// The line speeds a port takes, in bits per second. Today's receivers often
// default to 38400 or 115200, beyond the old table.
inline constexpr std::array<long, 15> kSerialSpeeds = {
    75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

// Parses an open text such as "COM1: 4800,N,8,1,ASC,CS0,DS0". Anything that
// does not name COM1 or COM2, or any malformed field or option, raises
// OperationError("Bad file name").
SerialSettings parseOpenText(std::string_view text);

}  // namespace fixlog
