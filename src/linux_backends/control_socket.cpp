#include "linux_backends/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fixlog {

namespace {

// A request or a reply is one packet of at most this many bytes.
constexpr size_t kMaxPacket = 4096;
// How long the recorder waits for a connected peer's request: the loop
// must not be held up by one that connects and says nothing.
constexpr int kRequestWaitMs = 50;
// How long `fixlog --tag` waits for the reply.
constexpr int kReplyWaitMs = 5000;

[[noreturn]] void fail(const std::string& why) {
  throw ControlSocketError(why);
}

std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

sockaddr_un addressOf(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  return address;
}

// The peer's user, or -1 when the system does not say.
long peerUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

bool waitFor(int fd, short events, int timeoutMs) {
  pollfd ready{fd, events, 0};
  int result;
  do {
    result = ::poll(&ready, 1, timeoutMs);
  } while (result < 0 && errno == EINTR);
  return result == 1 && (ready.revents & events);
}

// What stands at FIXLOG.CTL, looked at without following a link: an error
// naming it unless it is a socket of this user's.
void checkOwnSocket(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) {
    fail(std::string(ControlSocket::kName) + " is a link: not followed (remove it)");
  }
  if (!S_ISSOCK(status.st_mode)) {
    fail(std::string(ControlSocket::kName) + " is not a socket (remove it)");
  }
  if (status.st_uid != ::geteuid()) {
    fail(std::string(ControlSocket::kName) + " belongs to another user: not used");
  }
}

}  // namespace

ControlSocket::ControlSocket() {
  directory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) {
    problem_ = systemError("cannot open this directory");
    return;
  }
  if (::flock(directory_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      ::close(directory_);
      fail("another FIXLOG is recording in this directory");
    }
    // A file system without locks (some network ones) still records.
  }
  // The lock is ours: a socket left by a FIXLOG that died is stale.
  struct stat status {};
  if (::fstatat(directory_, kName, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    try {
      checkOwnSocket(status);
    } catch (const ControlSocketError& refusal) {
      problem_ = refusal.what();
      return;
    }
    ::unlinkat(directory_, kName, 0);
  }
  listening_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const sockaddr_un address = addressOf(kName);
  // Owner-only from its creation: the mask is the process's, and this runs
  // before any other thread starts.
  const mode_t mask = ::umask(0177);
  const bool bound =
      listening_ >= 0 &&
      ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(mask);
  if (!bound || ::listen(listening_, 8) != 0) {
    problem_ = systemError(std::string("cannot make ") + kName);
    if (bound) ::unlinkat(directory_, kName, 0);
    if (listening_ >= 0) ::close(listening_);
    listening_ = -1;
  }
}

ControlSocket::~ControlSocket() {
  if (listening_ >= 0) {
    ::close(listening_);
    // In the directory it was made in, whatever the working directory is now.
    ::unlinkat(directory_, kName, 0);
  }
  if (directory_ >= 0) ::close(directory_);
}

void ControlSocket::service() {
  for (;;) {
    const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) return;
    answer(connection);
    ::close(connection);
  }
}

void ControlSocket::answer(int connection) {
  // Only the recorder's own user may tag its records or read its state.
  if (peerUser(connection) != static_cast<long>(::geteuid())) {
    static constexpr char kRefusal[] = "error: not your FIXLOG";
    ::send(connection, kRefusal, sizeof kRefusal - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    return;
  }
  if (!waitFor(connection, POLLIN, kRequestWaitMs)) return;
  char request[kMaxPacket];
  const ssize_t length = ::recv(connection, request, sizeof request, MSG_DONTWAIT);
  if (length <= 0) return;
  const std::string reply = handler_(std::string_view(request, static_cast<size_t>(length)));
  ::send(connection, reply.data(), std::min(reply.size(), kMaxPacket), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::string askRecorder(std::string_view request) {
  // The name is opened as itself, never through a link, and checked before
  // anything is sent: a link or another user's socket planted as FIXLOG.CTL
  // is refused. The connection is made through that very file.
  const int file = ::open(ControlSocket::kName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) {
    if (errno == ENOENT) fail("no FIXLOG is recording in this directory");
    fail(systemError(std::string("cannot open ") + ControlSocket::kName));
  }
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    ::close(file);
    fail(systemError(std::string("cannot look at ") + ControlSocket::kName));
  }
  try {
    checkOwnSocket(status);
  } catch (...) {
    ::close(file);
    throw;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  const sockaddr_un address = addressOf(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  const bool connected =
      fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  ::close(file);
  if (!connected) {
    if (fd >= 0) ::close(fd);
    if (error == ECONNREFUSED) fail("no FIXLOG is recording in this directory");
    errno = error;
    fail(systemError(std::string("cannot reach the FIXLOG recording here")));
  }
  auto closeAndFail = [fd](const std::string& why) {
    ::close(fd);
    fail(why);
  };
  if (peerUser(fd) != static_cast<long>(::geteuid())) {
    closeAndFail("the FIXLOG recording here is another user's: not asked");
  }
  if (request.size() > kMaxPacket) closeAndFail("the request is too long");
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
    closeAndFail(systemError("cannot send to the FIXLOG recording here"));
  }
  if (!waitFor(fd, POLLIN, kReplyWaitMs)) closeAndFail("the FIXLOG recording here did not answer");
  char reply[kMaxPacket];
  const ssize_t length = ::recv(fd, reply, sizeof reply, 0);
  ::close(fd);
  if (length <= 0) fail("the FIXLOG recording here did not answer");
  return std::string(reply, static_cast<size_t>(length));
}

}  // namespace fixlog
