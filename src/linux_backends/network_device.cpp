/*
 * Serves a COM port from a TCP connection instead of a serial line. Opening resolves the host on a
 * helper thread, tries the returned addresses in turn under one deadline, asks gpsd for its watch
 * where needed, and then hands the socket to arrival_, which feeds the receive queue. A break or
 * stop request cuts both waits short: it signals the lookup's condition first and an event
 * descriptor later. fd_ marks the device as open and is set last, so a failed open leaves it
 * closed.
 */
#include "linux_backends/network_device.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "linux_backends/name_lookup.h"
#include "platform/thread_safety.h"
#include "state/operation_error.h"

namespace fixlog {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kGpsdWatch[] = "?WATCH={\"enable\":true,\"nmea\":true}\n";

// Names under the reserved top-level domain "invalid" never resolve; they
// are refused here, without asking any name server.
bool reservedInvalid(std::string host) {
  // tolower is undefined for negative values, so a byte above 127 is first made unsigned.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A final dot marks a fully qualified name, so "NO-SUCH-HOST.INVALID." is compared as
  // "no-such-host.invalid".
  if (!host.empty() && host.back() == '.') host.pop_back();
  // ".invalid" is 8 characters long, so the size test asks for at least one character in front of
  // it.
  return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

// A descriptor closed on every way out of the open.
struct OwnedFd {
  int fd = -1;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives up ownership: fd becomes -1, so the destructor leaves the returned descriptor open.
  int release() { return std::exchange(fd, -1); }
};

// Clamped at 0 because poll takes a negative time-out as "wait for ever": a deadline 5 ms past
// gives 0, and the poll returns at once.
int millisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60'000));
}

}  // namespace

// Index 0 holds COM1 and index 1 COM2, hence the port - 1 elsewhere. The interrupts are kept by
// reference and must outlive the device.
NetworkDevice::NetworkDevice(std::optional<NetworkSource> com1, std::optional<NetworkSource> com2,
                             const Interrupts& interrupts)
    : sources_{std::move(com1), std::move(com2)}, interrupts_(interrupts) {}

NetworkDevice::~NetworkDevice() {
  release();
}

namespace {

constexpr int kPresenceProbeMs = 500;

// "tcp://10.0.0.5:10110", as the operator wrote it in FIXLOG.DEV.
std::string sourceText(const NetworkSource& source) {
  const bool v6 = source.host.find(':') != std::string::npos;
  return std::string(source.kind == NetworkSource::Kind::gpsd ? "gpsd://" : "tcp://") +
         (v6 ? "[" + source.host + "]" : source.host) + ":" + std::to_string(source.port);
}

// The system's reason in the operator's words: "connection refused", ...
std::string reasonOf(int error) {
  std::string text = std::strerror(error);
  // In ASCII a small letter lies 32 above its capital: 'C' (67) becomes 'c' (99).
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

}  // namespace

bool NetworkDevice::present(int port) {
  if (port < 1 || port > 2 || !sources_[port - 1]) return false;
  const NetworkSource& source = *sources_[port - 1];
  if (reservedInvalid(source.host)) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  // The port is passed as digits, so no service name has to be looked up.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  if (::getaddrinfo(source.host.c_str(), std::to_string(source.port).c_str(), &hints, &addresses) !=
      0) {
    return false;
  }
  bool reached = false;
  for (addrinfo* a = addresses; a && !reached; a = a->ai_next) {
    OwnedFd attempt{
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol)};
    if (attempt.fd < 0) continue;
    if (::connect(attempt.fd, a->ai_addr, a->ai_addrlen) == 0) {
      reached = true;
      break;
    }
    // A non-blocking connect normally reports EINPROGRESS; other errors mean this address has
    // failed already.
    if (errno != EINPROGRESS) continue;
    pollfd fd{attempt.fd, POLLOUT, 0};
    if (::poll(&fd, 1, kPresenceProbeMs) != 1) continue;
    int error = 0;
    socklen_t length = sizeof error;
    // A failed connect also makes the socket writable, so SO_ERROR tells success from refusal.
    reached = getsockopt(attempt.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  ::freeaddrinfo(addresses);
  return reached;
}

void NetworkDevice::open(int port, const SerialSettings& settings, ReceiveQueue& queue) {
  if (fd_ >= 0) throw OperationError(failure::kFileAlreadyOpen);
  if (port < 1 || port > 2 || !sources_[port - 1]) {
    throw OperationError(failure::kDeviceUnavailable);
  }
  const NetworkSource& source = *sources_[port - 1];
  const std::string operation = "open COM" + std::to_string(port);
  const std::string where = sourceText(source);
  const long timeoutMs = settings.dsrTimeout > 0 ? settings.dsrTimeout : kDefaultConnectMs;
  // One deadline covers the lookup and every address: with 300 ms allowed and 100 ms spent on the
  // lookup, 200 ms remain for connecting.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (reservedInvalid(source.host)) {
    throw OperationError(failure::kDeviceUnavailable, operation, where + ": no such host");
  }

  // Break and stop requests reach the waits below through this event.
  OwnedFd wake{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  if (wake.fd < 0) throw OperationError(failure::kDeviceUnavailable);

  std::shared_ptr<NameLookup> lookup = startNameLookup(source.host, source.port);
  {
    // Registered without the lookup's lock held: a request takes the
    // interrupts' lock, then the lookup's.
    Interrupts::Waiter waiter(interrupts_, [&lookup] {
      // Taking the lookup's lock keeps the notification from falling between the waiter's test of
      // its condition and its sleep, where it would be lost.
      MutexLock wakeLock(lookup->mutex);
      lookup->done.notify_all();
    });
    MutexLock lock(lookup->mutex);
    NameLookup& l = *lookup;
    l.done.wait_until(l.mutex, deadline,
                      [&]() REQUIRES(l.mutex) { return l.finished || interrupts_.pending(); });
  }
  // Runs before the result is examined, so a break is not reported as a lookup time-out.
  interrupts_.checkpoint();
  addrinfo* addresses = nullptr;
  {
    MutexLock lock(lookup->mutex);
    if (!lookup->finished) {
      throw OperationError(failure::kDeviceTimeout, operation, where + ": name lookup timed out");
    }
    if (lookup->error != 0) {
      throw OperationError(failure::kDeviceUnavailable, operation, where + ": no such host");
    }
    // The list still belongs to the lookup. The shared pointer held until this function returns
    // keeps it valid for the loop below, so it is not freed here.
    addresses = lookup->addresses;
  }

  // Declared after wake and therefore destroyed before it, while the event descriptor is still
  // open.
  Interrupts::Waiter waiter(interrupts_, [fd = wake.fd] {
    uint64_t one = 1;
    if (::write(fd, &one, sizeof one) < 0) {
      // A full counter still wakes the poll.
    }
  });
  // A request made since the lookup's wait did not reach this event.
  interrupts_.checkpoint();
  OwnedFd socketFd;
  bool timedOut = false;
  int lastError = ECONNREFUSED;
  for (addrinfo* a = addresses; a && socketFd.fd < 0; a = a->ai_next) {
    OwnedFd attempt{
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol)};
    if (attempt.fd < 0) {
      lastError = errno;
      continue;
    }
    if (::connect(attempt.fd, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {  // refused or unreachable at once: the next address
        lastError = errno;
        continue;
      }
      pollfd fds[2] = {{attempt.fd, POLLOUT, 0}, {wake.fd, POLLIN, 0}};
      int ready;
      do {
        // The time left is worked out again after each signal, so repeated signals do not stretch
        // the wait.
        ready = poll(fds, 2, millisLeft(deadline));
      } while (ready < 0 && errno == EINTR);
      interrupts_.checkpoint();
      // The deadline is shared, so no time is left for the remaining addresses either.
      if (ready == 0) {
        timedOut = true;
        break;
      }
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(attempt.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        // When getsockopt itself fails, error is still 0 and the reason is in errno.
        lastError = error != 0 ? error : errno;
        continue;
      }
    }
    socketFd.fd = attempt.release();
  }
  if (socketFd.fd < 0) {
    if (timedOut) {
      throw OperationError(failure::kDeviceTimeout, operation, where + ": connection timed out");
    }
    throw OperationError(failure::kDeviceUnavailable, operation,
                         where + ": " + reasonOf(lastError));
  }

  // Keep-alive probes let the system notice a peer that vanished without closing, which a
  // connection that mostly listens would otherwise miss.
  int on = 1;
  setsockopt(socketFd.fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  if (source.kind == NetworkSource::Kind::gpsd) {
    // A fresh connection's buffer takes the request whole.
    if (::send(socketFd.fd, kGpsdWatch, sizeof kGpsdWatch - 1, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof kGpsdWatch - 1)) {
      throw OperationError(failure::kDeviceUnavailable);
    }
  }
  // If this throws, socketFd still owns the socket and closes it, and fd_ stays -1.
  arrival_.start(socketFd.fd, queue);
  toGpsd_ = source.kind == NetworkSource::Kind::gpsd;
  fd_ = socketFd.release();
}

void NetworkDevice::writeByte(uint8_t byte) {
  if (fd_ < 0) throw OperationError(failure::kDeviceIoError);
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the process.
    if (::send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) return;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // a peer that reads nothing
    throw OperationError(failure::kDeviceIoError);
  }
}

// Returns how many bytes the socket took, which may be fewer than count. A full socket buffer and
// a failed connection both give 0; no error is raised here.
size_t NetworkDevice::writeSome(const uint8_t* bytes, size_t count) {
  if (fd_ < 0 || toGpsd_ || count == 0) return 0;
  for (;;) {
    const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    return 0;
  }
}

void NetworkDevice::release() {
  // Makes a second call harmless, as when the destructor follows an explicit release.
  if (fd_ < 0) return;
  // Reading stops before the close, since the system may give the same descriptor number to the
  // next file opened.
  arrival_.stop();
  ::close(fd_);  // returns at once, even with a dead peer
  fd_ = -1;
}

}  // namespace fixlog
