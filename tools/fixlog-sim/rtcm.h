#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fixlog::sim {

// The RTCM 3 frames among the bytes a recorder writes to the receiver: a
// 0xD3 preamble, six zero bits and a 10-bit length, the message, and a
// CRC-24Q over all before it. Bytes outside whole frames with a good CRC
// (an end-of-input byte, a frame cut short) are counted apart.
class RtcmFrames {
 public:
  void feed(std::string_view bytes);
  uint64_t frames() const { return frames_; }
  uint64_t frameBytes() const { return frameBytes_; }
  uint64_t otherBytes() const { return otherBytes_; }

 private:
  void scan();
  std::string held_;
  uint64_t frames_ = 0;
  uint64_t frameBytes_ = 0;
  uint64_t otherBytes_ = 0;
};

// CRC-24Q (Qualcomm), RTCM 3's frame check.
uint32_t crc24q(std::string_view bytes);

}  // namespace fixlog::sim
