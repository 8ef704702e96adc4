/*
 * Drives an NtripClient against a real TCP socket on the loopback and a fake receiver port, on a
 * clock the tests move themselves. Bytes the tests send as the caster pass through the client into
 * the receiver's `written`, while the client's requests and GGA sentences come back through the
 * caster's received(). A test builds its client, then alternates between changing one side and
 * calling pump() until the effect shows. Waits of seconds are crossed by advancing the fake clock.
 */
#include "linux_backends/ntrip_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <source_location>
#include <string>

#include "testing/fake_time.h"

namespace fixlog {
namespace {

// The receiver's port as the client writes to it: open, closed or read-only,
// taking at most `room` bytes a write.
class ReceiverPort : public Channel {
 public:
  void open(std::string_view) override {}
  std::string readLine() override { return {}; }
  void close() override {}
  void release() override {}
  bool isOpen() const override { return path == ReceiverPath::open; }
  // Takes a short write the way a nearly full port would: with `room` at 2, "ABCDEF" offered whole
  // yields "AB" and a return of 2, and the caller must offer the rest again. It does not look at
  // `path`, so keeping bytes from a closed port is left to the client.
  size_t sendToReceiver(std::string_view bytes) override {
    const size_t taken = std::min(room, bytes.size());
    written.append(bytes.substr(0, taken));
    return taken;
  }
  ReceiverPath receiverPath() const override {
    ++pathLooks;
    return path;
  }
  // Lets a test wait until the client has consulted the path again, the one visible trace when
  // bytes are dropped; mutable because receiverPath() is const.
  mutable int pathLooks = 0;
  ReceiverPath path = ReceiverPath::open;
  size_t room = SIZE_MAX;
  std::string written;
};

// A caster on the loopback that takes one connection at a time.
class LoopbackCaster {
 public:
  LoopbackCaster() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname() then tells which,
    // for mount() to use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::listen(listener_, 4);
  }
  ~LoopbackCaster() {
    hangUp();
    ::close(listener_);
  }
  bool accept() {
    pollfd p{listener_, POLLIN, 0};
    // A zero timeout, so a pump round without a caller goes on at once.
    if (::poll(&p, 1, 0) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return client_ >= 0;
  }
  bool connected() const { return client_ >= 0; }
  // What the client sent since the last look.
  std::string received() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Ends both when nothing more waits and when the client has closed. What is returned is
    // consumed, so a later call does not see it again.
    while (client_ >= 0 && (n = ::recv(client_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  void send(const std::string& bytes) {
    // MSG_NOSIGNAL makes a connection the client has closed a failed assertion instead of a
    // SIGPIPE that ends the test program.
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  void hangUp() {
    if (client_ >= 0) ::close(client_);
    // Marks the caster free, which lets pump() accept the client's next attempt.
    client_ = -1;
  }
  uint16_t port = 0;

 private:
  int listener_ = -1;
  int client_ = -1;
};

class NtripClientTest : public ::testing::Test {
 protected:
  NtripMount mount(const std::string& user = "alice", const std::string& password = "s3cret") {
    return NtripMount{user, password, "127.0.0.1", caster.port, "VRS3"};
  }
  // Runs the client as the program's wait would until `done` holds (or about
  // five seconds of real time pass, for a fault that never ends); the test's
  // clock moves a millisecond a round.
  void pump(NtripClient& client, const std::function<bool()>& done,
            std::source_location where = std::source_location::current()) {
    bool reached = false;
    // `done` is asked before each round, so a condition that already holds moves neither the clock
    // nor the client.
    for (int round = 0; round < 5000 && !(reached = done()); ++round) {
      time.advance(1000);
      if (!caster.connected()) caster.accept();
      // poll() ignores a negative descriptor, so while the client has no connection this is just a
      // wait of one millisecond.
      pollfd p{client.watchedDescriptor(),
               static_cast<short>(client.wantsOutput() ? POLLIN | POLLOUT : POLLIN), 0};
      const int ready = ::poll(&p, 1, 1);
      // An overdue client is served even when its socket is quiet; retries and leftover
      // corrections depend on that.
      if ((ready == 1 && p.revents) || client.serviceDueInMicros() <= 0) client.service();
    }
    EXPECT_TRUE(reached) << "the pump of line " << where.line()
                         << " never got there: " << client.report().problem;
  }
  FakeTimeSource time;
  ReceiverPort receiver;
  LoopbackCaster caster;
};

TEST_F(NtripClientTest, AsksForTheMountWritesTheStreamToTheReceiverAndSendsGgaEvery10s) {
  NtripClient client(mount(), receiver, time);
  std::string request;
  pump(client,
       [&] { return (request += caster.received()).find("\r\n\r\n") != std::string::npos; });
  EXPECT_TRUE(request.starts_with("GET /VRS3 HTTP/1.1\r\n"));
  EXPECT_NE(request.find("Authorization: Basic YWxpY2U6czNjcmV0\r\n"), std::string::npos);

  caster.send("ICY 200 OK\r\n\xD3\x00\x01\xAA");
  pump(client, [&] { return receiver.written == "\xD3\x00\x01\xAA"; });
  EXPECT_TRUE(client.report().flowing);
  EXPECT_EQ(client.report().problem, "");

  // The receiver's GGA goes to the caster at once, then every 10 s.
  client.hearGga("$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.0,0042*7F");
  // Stops at the asterisk, so the match does not depend on the checksum digits.
  const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.0,0042*";
  std::string heard;
  pump(client, [&] { return (heard += caster.received()).find(gga) != std::string::npos; });
  // Nine seconds plus the few milliseconds of pumping stay short of the ten; the further second
  // below completes them.
  time.advance(9'000'000);
  client.service();
  EXPECT_EQ(caster.received(), "");
  time.advance(1'000'000);
  pump(client, [&] { return caster.received().find(gga) != std::string::npos; });
}

TEST_F(NtripClientTest, CorrectionsThePortCannotTakeWaitAndThoseOfAClosedPortAreDropped) {
  NtripClient client(mount(), receiver, time);
  pump(client, [&] { return caster.received().find("\r\n\r\n") != std::string::npos; });
  receiver.room = 2;
  caster.send("ICY 200 OK\r\nABCDEF");
  pump(client, [&] { return receiver.written == "AB"; });
  // The rest goes shortly after, without the caster sending more.
  time.advance(20'000);
  pump(client, [&] { return receiver.written == "ABCDEF"; });
  receiver.path = ReceiverPath::closed;  // a pause: the port is closed
  // Taken before the send, so the pump ends on a later look at the path. Reopening the port sooner
  // could let "GHI" through.
  const int looks = receiver.pathLooks;
  caster.send("GHI");
  pump(client, [&] { return receiver.pathLooks > looks; });
  receiver.path = ReceiverPath::open;
  caster.send("JK");
  pump(client, [&] { return receiver.written == "ABCDEFJK"; });
}

TEST_F(NtripClientTest, ALostCasterIsTriedAgainAfterAWaitThatGrows) {
  NtripClient client(mount(), receiver, time);
  pump(client, [&] { return caster.received().find("\r\n\r\n") != std::string::npos; });
  caster.hangUp();
  pump(client, [&] { return !client.report().problem.empty(); });
  EXPECT_EQ(client.report().problem, "the caster closed the connection");
  EXPECT_FALSE(client.report().flowing);
  // No new attempt before its second is up.
  EXPECT_GT(client.serviceDueInMicros(), 900'000);
  time.advance(1'000'000);
  pump(client, [&] { return caster.received().find("\r\n\r\n") != std::string::npos; });
  caster.hangUp();
  // Waits for the descriptor to go, since a problem text could be left from the first loss.
  pump(client, [&] { return client.watchedDescriptor() < 0; });
  // The second wait is two seconds, twice the first; the margin below it allows for the
  // milliseconds pump() adds.
  EXPECT_GT(client.serviceDueInMicros(), 1'900'000);
  EXPECT_LE(client.serviceDueInMicros(), 2'000'000);
}

TEST_F(NtripClientTest, ARefusalIsSaidWithoutThePasswordAndAGpsdPortCannotTakeCorrections) {
  NtripClient client(mount("alice", "topsecret"), receiver, time);
  pump(client, [&] { return caster.received().find("\r\n\r\n") != std::string::npos; });
  // The status line alone, with no blank line after it, is enough for the refusal to be reported.
  caster.send("HTTP/1.0 401 Unauthorized\r\n");
  pump(client, [&] { return !client.report().problem.empty(); });
  EXPECT_EQ(client.report().problem,
            "the caster refused user \"alice\": wrong user or password (401)");
  EXPECT_EQ(client.shownSource(),
            "ntrip://alice@127.0.0.1:" + std::to_string(caster.port) + "/VRS3");

  caster.hangUp();
  receiver.path = ReceiverPath::readOnly;
  // Nothing has run the client since the path changed, so report() itself consults the port, and
  // this problem takes the place of the refusal.
  EXPECT_EQ(client.report().problem, "a gpsd:// port only reads: they cannot reach the receiver");
  time.advance(1'000'000);
  pump(client, [&] { return caster.received().find("\r\n\r\n") != std::string::npos; });
  caster.send("ICY 200 OK\r\nXY");
  // Counted only now because report() and the reconnection may have looked at the path too.
  const int looks = receiver.pathLooks;
  pump(client, [&] { return receiver.pathLooks > looks; });
  EXPECT_EQ(receiver.written, "");
}

}  // namespace
}  // namespace fixlog
