#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fixlog {

// A caster's mountpoint as CORRECTIONS names it:
// ntrip://[user:password@]host[:port]/MOUNT (port 2101 when not given).
struct NtripMount {
  std::string user;
  std::string password;
  std::string host;  // a name, an IPv4 address, or an IPv6 address without brackets
  uint16_t port = 2101;
  std::string mount;
  bool operator==(const NtripMount&) const = default;
};

inline constexpr uint16_t kNtripDefaultPort = 2101;

// Parses a CORRECTIONS URL. A malformed one throws std::invalid_argument
// saying what is wrong, never quoting the password.
NtripMount parseNtripUrl(std::string_view value);

// The mountpoint as the operator may see it: ntrip://user@host:port/MOUNT,
// the password left out.
std::string shownUrl(const NtripMount& mount);

// The request that asks for the mountpoint's stream: an NTRIP 2.0 GET that a
// 1.0 caster answers too (with "ICY 200 OK"), with Basic authentication when
// a user is given.
std::string ntripRequest(const NtripMount& mount);

// "user:password" in base64, as Basic authentication sends it.
std::string base64(std::string_view bytes);

// A GGA line ("$GPGGA,...", with or without its checksum) as the caster takes
// it: its own checksum computed afresh (the talker may have been rewritten),
// CR LF at the end. Empty for a line that is no GGA.
std::string ggaForCaster(std::string_view line);

// The caster's reply, read as it comes: the status line and headers, then
// the corrections stream (chunked in NTRIP 2.0's way, or plain).
class NtripReply {
 public:
  enum class State { header, streaming, refused };
  // A reply whose headers run longer than this is not a caster's.
  static constexpr size_t kMaxHeader = 16 * 1024;

  explicit NtripReply(NtripMount mount) : mount_(std::move(mount)) {}
  // Takes the next bytes from the caster; appends the corrections data among
  // them to `data`.
  void feed(std::string_view bytes, std::string& data);
  State state() const { return state_; }
  // Why the caster gave no stream, in the operator's words (for `refused`).
  const std::string& problem() const { return problem_; }

 private:
  void readHeader(std::string& data);
  void refuse(std::string why);
  void unchunk(std::string_view bytes, std::string& data);

  NtripMount mount_;
  State state_ = State::header;
  std::string header_;
  std::string problem_;
  bool chunked_ = false;
  // Chunked transfer: the size line being read, the bytes left of the chunk,
  // and the CR LF after a chunk's data still to skip.
  std::string sizeLine_;
  size_t chunkLeft_ = 0;
  size_t skipAfterChunk_ = 0;
  bool inChunk_ = false;
  bool ended_ = false;
};

}  // namespace fixlog
