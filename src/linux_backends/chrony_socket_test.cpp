/*
 * Checks the datagrams ChronySocket sends by standing in for chronyd: the fixture binds a real
 * Unix datagram socket in a fresh temporary directory, and the tests read back what arrives or
 * compare the error text send() returns. An empty string from send() means success. The sender and
 * the fixture share only `path`.
 */
#include "linux_backends/chrony_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fixlog {
namespace {

class ChronySocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fixlog-chrony-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/refclock.sock";
  }
  void TearDown() override {
    if (listener >= 0) ::close(listener);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // Binds the socket at `path`, as chronyd does for `refclock SOCK path`.
  void listen() {
    listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // bind creates the file at `path` and fails if the name is taken, even by a dead socket, so a
    // second listen() needs an unlink first.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  std::string dir, path;
  int listener = -1;
};

TEST_F(ChronySocketTest, SendsChronydsSampleDatagram) {
  listen();
  ChronySocket chrony(path);
  ClockSample sample;
  // Splits into 1'798'851'722 whole seconds and 250'000 microseconds, the two timeval fields
  // checked below.
  sample.machineUtcMicros = 1'798'851'722'250'000;  // 2027-01-02T01:02:02.25Z
  // A power of two, exact in a double, so it can be compared with EXPECT_EQ.
  sample.offsetSeconds = -0.0625;
  sample.leap = 1;
  EXPECT_EQ(chrony.send(sample), "");

  // chronyd's struct sock_sample: timeval, double offset, int pulse, leap,
  // padding, magic; 40 bytes on a 64-bit machine.
  struct {
    timeval tv;
    double offset;
    int pulse, leap, pad, magic;
  } got{};
  static_assert(sizeof got == 40);
  ASSERT_EQ(::recv(listener, &got, sizeof got + 8, 0), static_cast<ssize_t>(sizeof got));
  EXPECT_EQ(got.tv.tv_sec, 1'798'851'722);
  EXPECT_EQ(got.tv.tv_usec, 250'000);
  EXPECT_EQ(got.offset, -0.0625);
  EXPECT_EQ(got.pulse, 0);
  EXPECT_EQ(got.leap, 1);
  EXPECT_EQ(got.magic, 0x534f434b);
}

TEST_F(ChronySocketTest, SaysWhenNoChronydListensAndSendsAgainOnceOneDoes) {
  ChronySocket chrony(path);
  EXPECT_EQ(chrony.send(ClockSample{}), "no chronyd listening at " + path);
  listen();
  ::close(listener);  // bound, then gone: the socket file stays behind
  // Keeps TearDown from closing the same descriptor number again.
  listener = -1;
  EXPECT_EQ(chrony.send(ClockSample{}), "no chronyd listening at " + path);
  ::unlink(path.c_str());
  listen();
  EXPECT_EQ(chrony.send(ClockSample{}), "");
}

}  // namespace
}  // namespace fixlog
