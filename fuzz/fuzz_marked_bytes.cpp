// The marked-byte decoder against a plain model of the marking: what comes
// out, in whatever pieces the bytes arrive, is what was received.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linux_backends/serial_port.h"

namespace {

struct Arrival {
  uint8_t byte;
  fixlog::ArrivalError error;
  bool operator==(const Arrival&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is the received stream: pairs of a byte and whether it came
  // with an error. It is marked as the terminal driver marks it, decoded, and
  // must come back unchanged.
  std::vector<Arrival> received;
  std::vector<uint8_t> marked;
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint8_t byte = data[i];
    bool error = data[i + 1] & 1;
    if (error) {
      received.push_back(
          {byte, byte == 0 ? fixlog::ArrivalError::lineBreak : fixlog::ArrivalError::framing});
      marked.insert(marked.end(), {0xFF, 0x00, byte});
    } else {
      received.push_back({byte, fixlog::ArrivalError::none});
      marked.push_back(byte);
      if (byte == 0xFF) marked.push_back(0xFF);
    }
  }
  fixlog::MarkedByteDecoder decoder;
  std::vector<Arrival> decoded;
  for (uint8_t byte : marked) {
    decoder.feed(byte, [&](uint8_t b, fixlog::ArrivalError e) { decoded.push_back({b, e}); });
  }
  if (decoded != received) std::abort();

  // Any raw stream decodes without fault, at most one arrival per byte.
  fixlog::MarkedByteDecoder raw;
  size_t count = 0;
  for (size_t i = 0; i < size; ++i)
    raw.feed(data[i], [&](uint8_t, fixlog::ArrivalError) { ++count; });
  if (count > size) std::abort();
  return 0;
}
