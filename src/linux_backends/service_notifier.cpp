/*
 * Speaks the notify protocol over a datagram socket opened once in the constructor, which also
 * reads the watchdog settings. recording() and event() set the state text and pass through
 * sendStatus(), which adds the source's line and hands the message to send(). A wait loop asks
 * serviceDueInMicros() how long it may sleep and then calls service(), so both use the same limits
 * for pings and statuses.
 */
#include "linux_backends/service_notifier.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace fixlog {

namespace {

int64_t monotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// A whole number of the environment's, or 0 when it is none.
int64_t environmentNumber(const char* name) {
  // Only a whole positive number is accepted: "250" gives 250, while "250x", "-3", an overflowing
  // value and an empty string all give 0.
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  return errno == 0 && *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

ServiceNotifier::ServiceNotifier() {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || (path[0] != '/' && path[0] != '@')) return;
  const size_t length = std::strlen(path);
  // A path that would fill sun_path completely is refused, so at least one zero byte always
  // follows the name.
  if (length >= sizeof address_.sun_path) return;
  address_.sun_family = AF_UNIX;
  std::memcpy(address_.sun_path, path, length);
  // "@name" is the abstract name "\0name".
  if (path[0] == '@') address_.sun_path[0] = '\0';
  // The length leaves out the terminator because every byte counted belongs to an abstract name,
  // and a trailing zero would name a different socket.
  addressLength_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  const int64_t watchdogPid = environmentNumber("WATCHDOG_PID");
  // With no WATCHDOG_PID the number is 0, and the watchdog is taken as ours.
  if (watchdogPid == 0 || watchdogPid == ::getpid()) {
    watchdogMicros_ = environmentNumber("WATCHDOG_USEC");
  }
  lastPingMicros_ = monotonicMicros();
}

ServiceNotifier::~ServiceNotifier() {
  if (fd_ >= 0) ::close(fd_);
}

void ServiceNotifier::send(const std::string& message) {
  if (fd_ < 0) return;
  // Never waits: a manager that cannot take a message now misses it, and
  // the next status or keep-alive follows.
  ::sendto(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&address_), addressLength_);
}

void ServiceNotifier::sendStatus(const std::string& first) {
  // Stamped before the comparison below, so an unchanged status also starts a new period;
  // otherwise serviceDueInMicros() would stay at 0 and the wait would spin.
  lastStatusMicros_ = monotonicMicros();
  std::string status = state_;
  if (source_) status += "; " + source_();
  // STATUS= is one line of text.
  for (char& c : status) {
    if (c == '\n') c = ' ';
  }
  // A message with a `first` part goes out even when the status text is the same, so READY=1 and
  // STOPPING=1 are not swallowed.
  if (first.empty() && status == lastStatus_) return;
  lastStatus_ = status;
  send(first + "STATUS=" + status);
}

void ServiceNotifier::recording() {
  state_ = "recording";
  sendStatus(ready_ ? "" : "READY=1\n");
  ready_ = true;
}

void ServiceNotifier::keepAlive() {
  if (fd_ < 0 || watchdogMicros_ == 0) return;
  const int64_t now = monotonicMicros();
  if (now - lastPingMicros_ < watchdogMicros_ / 2) return;
  lastPingMicros_ = now;
  send("WATCHDOG=1");
}

int64_t ServiceNotifier::serviceDueInMicros() const {
  if (fd_ < 0) return kNoDeadline;
  const int64_t now = monotonicMicros();
  // The nearer deadline wins: a status sent 2 s ago is due in 3,000,000, but a 1,000,000 watchdog
  // fed 200,000 ago is due in 300,000, so 300,000 is returned.
  int64_t due = ready_ ? lastStatusMicros_ + kStatusMicros - now : kNoDeadline;
  if (watchdogMicros_ > 0) due = std::min(due, lastPingMicros_ + watchdogMicros_ / 2 - now);
  return std::max<int64_t>(due, 0);
}

void ServiceNotifier::service() {
  keepAlive();
  if (ready_ && monotonicMicros() - lastStatusMicros_ >= kStatusMicros) sendStatus();
}

void ServiceNotifier::event(std::string_view event, std::string_view details) {
  if (fd_ < 0) return;
  if (event == "device-error") {
    // This text stands in later statuses until recording() or another event replaces it.
    state_ = "device error (" + std::string(details) + ")";
    sendStatus();
  } else if (event == "end") {
    state_ = "stopping (" + std::string(details) + ")";
    sendStatus("STOPPING=1\n");
  }
}

}  // namespace fixlog
