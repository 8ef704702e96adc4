#include "linux_backends/chrony_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fixlog {
namespace {

// The datagram chronyd's SOCK driver reads (its refclock_sock.c), in the
// machine's own byte order and layout.
struct SockSample {
  timeval tv;     // the machine's time of the measurement
  double offset;  // true time less the machine's, seconds
  int pulse;      // 0: a full time, not a bare pulse
  int leap;       // 0 normal, 1 insert, 2 delete
  int pad;
  int magic;
};
constexpr int kSockMagic = 0x534f434b;

std::string reasonOf(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ECONNREFUSED:
      return "no chronyd listening at " + path;
    case EAGAIN:
    case ENOBUFS:
      return "chronyd is not reading its socket " + path;
    default:
      return path + ": " + std::strerror(error);
  }
}

}  // namespace

ChronySocket::ChronySocket(std::string path) : path_(std::move(path)) {}

ChronySocket::~ChronySocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ChronySocket::send(const ClockSample& sample) {
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  if (path_.size() >= sizeof to.sun_path) return path_ + ": path too long for a socket";
  std::memcpy(to.sun_path, path_.data(), path_.size());
  if (fd_ < 0) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return path_ + ": " + std::strerror(errno);
  }
  SockSample datagram{};
  int64_t seconds = sample.machineUtcMicros / 1'000'000;
  int64_t micros = sample.machineUtcMicros % 1'000'000;
  if (micros < 0) {
    micros += 1'000'000;
    --seconds;
  }
  datagram.tv.tv_sec = static_cast<time_t>(seconds);
  datagram.tv.tv_usec = static_cast<suseconds_t>(micros);
  datagram.offset = sample.offsetSeconds;
  datagram.pulse = 0;
  datagram.leap = sample.leap;
  datagram.magic = kSockMagic;
  ssize_t sent;
  do {
    sent = ::sendto(fd_, &datagram, sizeof datagram, MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  if (sent == static_cast<ssize_t>(sizeof datagram)) return {};
  return reasonOf(sent < 0 ? errno : EMSGSIZE, path_);
}

}  // namespace fixlog
