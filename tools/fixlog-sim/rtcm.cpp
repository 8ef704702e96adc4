#include "rtcm.h"

namespace fixlog::sim {
namespace {

constexpr unsigned char kPreamble = 0xD3;
constexpr size_t kHeader = 3;
constexpr size_t kCrc = 3;

}  // namespace

uint32_t crc24q(std::string_view bytes) {
  uint32_t crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= static_cast<uint32_t>(byte) << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

void RtcmFrames::feed(std::string_view bytes) {
  held_.append(bytes);
  scan();
}

void RtcmFrames::scan() {
  size_t at = 0;
  while (at < held_.size()) {
    if (static_cast<unsigned char>(held_[at]) != kPreamble) {
      ++otherBytes_;
      ++at;
      continue;
    }
    if (held_.size() - at < kHeader) break;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(held_[at + i]); };
    const size_t length = (static_cast<size_t>(byte(1) & 0x03) << 8) | byte(2);
    if ((byte(1) & 0xFC) != 0) {  // no frame starts here
      ++otherBytes_;
      ++at;
      continue;
    }
    const size_t whole = kHeader + length + kCrc;
    if (held_.size() - at < whole) break;
    const std::string_view frame(held_.data() + at, whole);
    const uint32_t sent = static_cast<uint32_t>(byte(whole - 3)) << 16 |
                          static_cast<uint32_t>(byte(whole - 2)) << 8 | byte(whole - 1);
    if (crc24q(frame.substr(0, whole - kCrc)) == sent) {
      ++frames_;
      frameBytes_ += whole;
      at += whole;
    } else {
      ++otherBytes_;
      ++at;
    }
  }
  held_.erase(0, at);
}

}  // namespace fixlog::sim
