/*
 * Reads a port value from left to right: the scheme, then the host, then whatever follows the
 * host. Each step works on the text the one before left over, and the first part that does not fit
 * ends the parse through bad(), so a returned source has a non-empty host and a port from 1 to
 * 65535.
 */
#include "receiver/network_source.h"

#include <cctype>

namespace fixlog {
namespace {

[[noreturn]] void bad(const std::string& what) {
  throw std::invalid_argument(what);
}

bool isHostCharacter(char c) {
  // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

uint16_t portNumber(std::string_view text) {
  if (text.empty()) bad("no port number after \":\"");
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') bad("port \"" + std::string(text) + "\" is not a number");
    value = value * 10 + (c - '0');
    // Checked at every digit, so value stays below 655360 and cannot overflow however long the
    // text is.
    if (value > 65535) bad("port " + std::string(text) + " is above 65535");
  }
  if (value == 0) bad("port 0 cannot be connected to");
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<NetworkSource> parseNetworkSource(std::string_view value) {
  const size_t scheme = value.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  NetworkSource source{NetworkSource::Kind::tcp, "", 0};
  const std::string_view name = value.substr(0, scheme);
  if (name == "tcp") {
    source.kind = NetworkSource::Kind::tcp;
  } else if (name == "gpsd") {
    source.kind = NetworkSource::Kind::gpsd;
  } else {
    bad("unknown scheme \"" + std::string(name) + "://\" (tcp:// or gpsd://)");
  }
  std::string_view rest = value.substr(scheme + 3);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);  // a trailing slash is harmless

  std::string_view host;
  std::string_view afterHost;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) bad("\"[\" without \"]\" around the IPv6 address");
    host = rest.substr(1, close - 1);
    afterHost = rest.substr(close + 1);
    for (char c : host) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        bad("\"" + std::string(host) + "\" is not an IPv6 address");
      }
    }
  } else {
    const size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    afterHost = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);
    for (char c : host) {
      if (!isHostCharacter(c)) {
        bad("\"" + std::string(rest) + "\" is not HOST:PORT (character \"" + std::string(1, c) +
            "\" in the host)");
      }
    }
  }
  if (host.empty()) bad("no host");
  source.host = std::string(host);

  if (afterHost.empty()) {
    if (source.kind == NetworkSource::Kind::tcp) bad("no port: tcp://HOST:PORT");
    source.port = kGpsdDefaultPort;
  } else if (afterHost.front() != ':') {
    bad("\"" + std::string(afterHost) + "\" after the host");
  } else {
    source.port = portNumber(afterHost.substr(1));
  }
  return source;
}

}  // namespace fixlog
