#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fixlog {

// A receiver reached over the network instead of a serial device: an NMEA
// 0183 stream on a TCP port, or gpsd's NMEA watch.
struct NetworkSource {
  enum class Kind { tcp, gpsd };
  Kind kind;
  std::string host;  // a name, an IPv4 address, or an IPv6 address without brackets
  uint16_t port;
  bool operator==(const NetworkSource&) const = default;
};

inline constexpr uint16_t kGpsdDefaultPort = 2947;

// A port value that names a network source: `tcp://HOST:PORT` or
// `gpsd://HOST[:PORT]` (an IPv6 address in brackets). Returns nothing for a
// value without "://", which is a device path. A malformed URL throws
// std::invalid_argument saying what is wrong.
std::optional<NetworkSource> parseNetworkSource(std::string_view value);

}  // namespace fixlog
