#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/event_log.h"
#include "platform/event_wait.h"

namespace fixlog {

// Tells a service manager (systemd, Type=notify) how the recorder is doing,
// in its notify protocol (sd_notify(3)) spoken directly: one datagram a
// message to the socket NOTIFY_SOCKET names. READY=1 once the first data
// file and the port are open; STATUS= with what the recorder is doing and
// its status source's line (the current file, fix and last record), sent
// when either changes, looked at every few seconds;
// WATCHDOG=1 from the program thread's waits, every half of WATCHDOG_USEC,
// so a stalled thread is restarted; STOPPING=1 at the end. Without
// NOTIFY_SOCKET it does nothing.
class ServiceNotifier : public EventListener, public WatchedInput {
 public:
  // Reads NOTIFY_SOCKET, WATCHDOG_USEC and WATCHDOG_PID (a watchdog meant for
  // another process is not ours to feed).
  ServiceNotifier();
  ~ServiceNotifier() override;
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  bool active() const { return fd_ >= 0; }
  // The interval the manager's watchdog allows, 0 for none.
  int64_t watchdogMicros() const { return watchdogMicros_; }

  // The recorder's own line for STATUS=, asked on the program thread.
  void setStatusSource(std::function<std::string()> source) { source_ = std::move(source); }
  static constexpr int64_t kStatusMicros = 5'000'000;

  // Recording: a data file and the port are open (after every set-up).
  void recording();
  // WATCHDOG=1 when half the watchdog's interval has passed since the last.
  void keepAlive();

  // "device-error" and "end" change what the recorder is doing.
  void event(std::string_view event, std::string_view details) override;

  int watchedDescriptor() const override { return -1; }
  int64_t serviceDueInMicros() const override;
  void service() override;
  bool hasInput() const override { return false; }

 private:
  void send(const std::string& message);
  // Sends STATUS= (after `first`, when given) unless it says what it said last.
  void sendStatus(const std::string& first = {});

  int fd_ = -1;
  sockaddr_un address_{};
  socklen_t addressLength_ = 0;
  int64_t watchdogMicros_ = 0;
  int64_t lastPingMicros_ = 0;
  int64_t lastStatusMicros_ = 0;
  bool ready_ = false;
  std::string state_ = "starting";
  std::string lastStatus_;
  std::function<std::string()> source_;
};

}  // namespace fixlog
