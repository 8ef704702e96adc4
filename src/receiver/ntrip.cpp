#include "receiver/ntrip.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "receiver/network_source.h"

namespace fixlog {
namespace {

[[noreturn]] void bad(const std::string& what) {
  throw std::invalid_argument(what);
}

bool mountCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only printable ASCII of a caster's reply reaches a message.
std::string shown(std::string_view text, size_t limit = 60) {
  std::string out;
  for (char c : text.substr(0, limit)) out += c >= 32 && c < 127 ? c : '?';
  return out;
}

}  // namespace

NtripMount parseNtripUrl(std::string_view value) {
  constexpr std::string_view kScheme = "ntrip://";
  if (lowered(value.substr(0, kScheme.size())) != kScheme) {
    bad("not ntrip://[user:password@]host[:port]/MOUNT");
  }
  std::string_view rest = value.substr(kScheme.size());
  NtripMount mount;
  // The credentials end at the last "@" before the mountpoint's "/", so a
  // password may hold an "@" of its own.
  const size_t slash =
      rest.find('/', rest.rfind('@') == std::string_view::npos ? 0 : rest.rfind('@'));
  if (slash == std::string_view::npos) bad("no /MOUNT after the host");
  std::string_view authority = rest.substr(0, slash);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view credentials = authority.substr(0, at);
    const size_t colon = credentials.find(':');
    mount.user = std::string(credentials.substr(0, colon));
    if (colon != std::string_view::npos)
      mount.password = std::string(credentials.substr(colon + 1));
    if (mount.user.empty()) bad("no user before the password");
    if (mount.user.find_first_of(" \t\r\n") != std::string::npos ||
        mount.password.find_first_of("\r\n") != std::string::npos) {
      bad("the user or the password holds a blank or a line end");
    }
    authority = authority.substr(at + 1);
  }
  std::string hostPort(authority);
  // A port is given when a ":" follows the host (after an IPv6 address's "]").
  const bool bracketed = !hostPort.empty() && hostPort.front() == '[';
  const bool portGiven = bracketed ? hostPort.find("]:") != std::string::npos
                                   : hostPort.find(':') != std::string::npos;
  if (!portGiven) hostPort += ":" + std::to_string(kNtripDefaultPort);
  const std::optional<NetworkSource> source = parseNetworkSource("tcp://" + hostPort);
  mount.host = source->host;
  mount.port = source->port;
  mount.mount = std::string(rest.substr(slash + 1));
  if (mount.mount.empty()) bad("no mountpoint after the \"/\"");
  for (char c : mount.mount) {
    if (!mountCharacter(c)) bad("character \"" + shown(std::string(1, c)) + "\" in the mountpoint");
  }
  return mount;
}

std::string shownUrl(const NtripMount& mount) {
  const bool v6 = mount.host.find(':') != std::string::npos;
  return "ntrip://" + (mount.user.empty() ? std::string() : mount.user + "@") +
         (v6 ? "[" + mount.host + "]" : mount.host) + ":" + std::to_string(mount.port) + "/" +
         mount.mount;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], kDigits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], '='};
  }
  return out;
}

std::string ntripRequest(const NtripMount& mount) {
  const bool v6 = mount.host.find(':') != std::string::npos;
  std::string request = "GET /" + mount.mount + " HTTP/1.1\r\n";
  request += "Host: " + (v6 ? "[" + mount.host + "]" : mount.host) + ":" +
             std::to_string(mount.port) + "\r\n";
  request += "Ntrip-Version: Ntrip/2.0\r\n";
  request += "User-Agent: NTRIP FIXLOG\r\n";
  if (!mount.user.empty()) {
    request += "Authorization: Basic " + base64(mount.user + ":" + mount.password) + "\r\n";
  }
  request += "Connection: close\r\n\r\n";
  return request;
}

std::string ggaForCaster(std::string_view line) {
  if (line.size() < 7 || line[0] != '$' || line.substr(3, 4) != "GGA,") return {};
  const std::string_view body = line.substr(
      1, line.find('*') == std::string_view::npos ? std::string_view::npos : line.find('*') - 1);
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
  return "$" + std::string(body) + tail;
}

void NtripReply::refuse(std::string why) {
  state_ = State::refused;
  problem_ = std::move(why);
  header_.clear();
}

void NtripReply::feed(std::string_view bytes, std::string& data) {
  if (state_ == State::refused) return;
  if (state_ == State::header) {
    header_.append(bytes);
    readHeader(data);
    return;
  }
  if (chunked_) {
    unchunk(bytes, data);
  } else {
    data.append(bytes);
  }
}

void NtripReply::readHeader(std::string& data) {
  const size_t lineEnd = header_.find("\r\n");
  if (lineEnd == std::string::npos) {
    if (header_.size() > kMaxHeader) refuse("the caster's reply is no NTRIP reply");
    return;
  }
  const std::string status = header_.substr(0, lineEnd);
  const std::string where = "mountpoint " + shown(mount_.mount);
  if (status.starts_with("SOURCETABLE")) {
    return refuse(where + " is not on this caster (it sent its source table)");
  }
  if (status.starts_with("ICY 200")) {
    // NTRIP 1.0: the stream follows the status line, on some casters after
    // a blank line, which may come in the next read.
    std::string rest = header_.substr(lineEnd + 2);
    if (rest.empty() || rest == "\r") return;
    if (rest.starts_with("\r\n")) rest.erase(0, 2);
    header_.clear();
    state_ = State::streaming;
    data.append(rest);
    return;
  }
  const size_t headerEnd = header_.find("\r\n\r\n");
  // HTTP/1.x NNN ...
  int code = 0;
  if (status.starts_with("HTTP/") && status.find(' ') != std::string::npos) {
    const std::string digits = status.substr(status.find(' ') + 1, 3);
    if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      code = std::stoi(digits);
    }
  }
  if (code == 0) return refuse("the caster's reply is no NTRIP reply: \"" + shown(status) + "\"");
  if (code == 401) {
    return refuse("the caster refused user \"" + shown(mount_.user) +
                  "\": wrong user or password (401)");
  }
  if (code == 404) return refuse(where + " not found on the caster (404)");
  if (code != 200) return refuse("the caster answered \"" + shown(status) + "\"");
  if (headerEnd == std::string::npos) {
    if (header_.size() > kMaxHeader) refuse("the caster's reply is no NTRIP reply");
    return;
  }
  const std::string headers = lowered(header_.substr(0, headerEnd));
  if (headers.find("gnss/sourcetable") != std::string::npos) {
    return refuse(where + " is not on this caster (it sent its source table)");
  }
  chunked_ = headers.find("transfer-encoding: chunked") != std::string::npos;
  const std::string rest = header_.substr(headerEnd + 4);
  header_.clear();
  state_ = State::streaming;
  feed(rest, data);
}

void NtripReply::unchunk(std::string_view bytes, std::string& data) {
  while (!bytes.empty() && !ended_) {
    if (skipAfterChunk_ > 0) {
      const size_t n = std::min(skipAfterChunk_, bytes.size());
      skipAfterChunk_ -= n;
      bytes.remove_prefix(n);
      continue;
    }
    if (inChunk_) {
      const size_t n = std::min(chunkLeft_, bytes.size());
      data.append(bytes.substr(0, n));
      chunkLeft_ -= n;
      bytes.remove_prefix(n);
      if (chunkLeft_ == 0) {
        inChunk_ = false;
        skipAfterChunk_ = 2;
      }
      continue;
    }
    // The size line: hex digits, perhaps extensions after ";", then CR LF.
    const size_t newline = bytes.find('\n');
    sizeLine_.append(bytes.substr(0, newline));
    if (sizeLine_.size() > 64) return refuse("the caster's chunked stream is broken");
    if (newline == std::string_view::npos) return;
    bytes.remove_prefix(newline + 1);
    size_t size = 0;
    size_t digits = 0;
    for (char c : sizeLine_) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) break;
      size = size * 16 + static_cast<size_t>(std::isdigit(static_cast<unsigned char>(c))
                                                 ? c - '0'
                                                 : std::tolower(c) - 'a' + 10);
      ++digits;
      if (size > (1u << 24)) return refuse("the caster's chunked stream is broken");
    }
    sizeLine_.clear();
    if (digits == 0) return refuse("the caster's chunked stream is broken");
    if (size == 0) {
      ended_ = true;  // the caster ended the stream; the connection closes next
      return;
    }
    chunkLeft_ = size;
    inChunk_ = true;
  }
}

}  // namespace fixlog
