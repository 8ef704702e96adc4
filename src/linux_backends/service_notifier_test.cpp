/*
 * Runs the notifier against a real datagram socket that the fixture binds and names in
 * NOTIFY_SOCKET, then compares the datagrams that arrived word for word. The notifier reads its
 * environment only when constructed, so each test sets its variables first. Timing is checked
 * through serviceDueInMicros() rather than by waiting out a whole status period.
 */
#include "linux_backends/service_notifier.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fixlog {
namespace {

// A service manager's notify socket, bound by the test.
class ServiceNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = "/tmp/fixlog-notify-" + std::to_string(getpid());
    // A socket file left by an earlier run with the same process id would make bind fail.
    unlink(path.c_str());
    fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
  }
  void TearDown() override {
    close(fd);
    unlink(path.c_str());
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
  }
  // The messages received so far.
  std::vector<std::string> received() {
    std::vector<std::string> messages;
    char buffer[4096];
    for (;;) {
      // Reading without waiting is enough: the notifier sends on this same thread, so its
      // datagrams are already queued when the test looks.
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) return messages;
      messages.emplace_back(buffer, static_cast<size_t>(n));
    }
  }
  std::string path;
  int fd = -1;
};

TEST_F(ServiceNotifierTest, ReadyOnceThenStatusesThenStopping) {
  ServiceNotifier notifier;
  ASSERT_TRUE(notifier.active());
  std::string line = "file HARBOUR.000";
  // The source captures `line` by reference, so assigning to it later changes what the next status
  // says.
  notifier.setStatusSource([&line] { return line; });
  EXPECT_EQ(notifier.serviceDueInMicros(), WatchedInput::kNoDeadline);  // nothing before ready
  notifier.recording();
  notifier.service();  // too soon to look again
  notifier.event("device-error", "Device I/O error");
  line = "file HARBOUR.001";
  // READY=1 is not repeated here, but the state and the file have both changed, so a plain STATUS=
  // goes out.
  notifier.recording();
  notifier.recording();  // the same again says nothing
  notifier.event("end", "stop signal");
  EXPECT_EQ(received(), (std::vector<std::string>{
                            "READY=1\nSTATUS=recording; file HARBOUR.000",
                            "STATUS=device error (Device I/O error); file HARBOUR.000",
                            "STATUS=recording; file HARBOUR.001",
                            "STOPPING=1\nSTATUS=stopping (stop signal); file HARBOUR.001"}));
  // The "end" event has just stamped the status time, so what is left lies within one full period.
  const int64_t due = notifier.serviceDueInMicros();
  EXPECT_GT(due, 0);
  EXPECT_LE(due, ServiceNotifier::kStatusMicros);
}

TEST_F(ServiceNotifierTest, WatchdogEveryHalfIntervalAndOnlyForThisProcess) {
  setenv("WATCHDOG_USEC", "1000000", 1);
  {
    ServiceNotifier notifier;
    EXPECT_EQ(notifier.watchdogMicros(), 1'000'000);
    notifier.keepAlive();  // too soon
    EXPECT_TRUE(received().empty());
    const int64_t due = notifier.serviceDueInMicros();
    EXPECT_GT(due, 0);
    EXPECT_LE(due, 500'000);
    // At most 500,000 are left, half of the 1,000,000 set above; the extra 1000 carries the sleep
    // past the deadline.
    usleep(static_cast<useconds_t>(due + 1000));
    EXPECT_EQ(notifier.serviceDueInMicros(), 0);
    // recording() was never called, so service() sends the ping alone, with no status beside it.
    notifier.service();
    EXPECT_EQ(received(), std::vector<std::string>{"WATCHDOG=1"});
  }
  // One more than our own process id is certain to differ from it, so the interval is ignored
  // although WATCHDOG_USEC is still set.
  setenv("WATCHDOG_PID", std::to_string(getpid() + 1).c_str(), 1);
  ServiceNotifier notForUs;
  EXPECT_EQ(notForUs.watchdogMicros(), 0);
  EXPECT_EQ(notForUs.serviceDueInMicros(), WatchedInput::kNoDeadline);
}

// Uses no fixture, since its SetUp would set NOTIFY_SOCKET; the unsetenv removes one inherited
// from the surroundings.
TEST(ServiceNotifier, NothingWithoutAManager) {
  unsetenv("NOTIFY_SOCKET");
  ServiceNotifier notifier;
  EXPECT_FALSE(notifier.active());
  EXPECT_EQ(notifier.serviceDueInMicros(), WatchedInput::kNoDeadline);
  notifier.recording();  // harmless
}

}  // namespace
}  // namespace fixlog
