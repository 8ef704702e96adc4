/*
 * Runs the network device through a real channel against a TCP server on the loopback address. The
 * cases cover a long stream, a peer that leaves and returns, hosts and ports that cannot be
 * opened, the gpsd request, and a connect that hangs. Each case normally opens the channel,
 * accepts on the server, and then exchanges bytes on the same thread; the hanging connect needs a
 * second thread so that a break can be requested meanwhile.
 */
#include "linux_backends/network_device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "acquisition/sentence_intake.h"
#include "linux_backends/linux_ports.h"
#include "receiver/receiver_channel.h"
#include "state/operation_error.h"
#include "testing/failure_of.h"
#include "testing/serial_test_support.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

// A TCP server on the loopback address, as a multiplexer or gpsd would be.
// The kernel completes connections before they are accepted, so a test
// opens the channel first and accepts after, on one thread.
class LoopbackServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname then reads back into port_. A given
  // port lets a test bring a server back where an earlier one was.
  explicit LoopbackServer(uint16_t port = 0, int backlog = 4) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets a later server bind a port whose earlier connections are still in TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, backlog) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port;
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackServer() {
    closeClient();
    // Closing the listener as well is what makes later connects to this port refused.
    if (listener_ >= 0) ::close(listener_);
  }
  uint16_t port() const { return port_; }
  std::string url(const char* scheme = "tcp") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  bool accept() {
    pollfd p{listener_, POLLIN, 0};
    // The limit of 5 s makes a missing connection a failed test instead of a hang.
    if (poll(&p, 1, 5000) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // What the program sent, up to `count` bytes or the end of the connection.
  std::string received(size_t count) {
    std::string got;
    char buffer[256];
    pollfd p{client_, POLLIN, 0};
    while (got.size() < count && poll(&p, 1, 5000) == 1) {
      // Asks for no more than is still wanted, so the result does not exceed count and later bytes
      // stay in the socket.
      ssize_t n = ::recv(client_, buffer, std::min(sizeof buffer, count - got.size()), 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  void closeClient() {
    if (client_ >= 0) ::close(client_);
    // Resetting to -1 lets the destructor call this again after a test has closed the client
    // itself.
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
};

// A channel whose COM1 is the given FIXLOG.DEV value.
struct NetworkChannel {
  explicit NetworkChannel(const std::string& com1)
      : ports(com1, "/nonexistent/fixlog-com2", interrupts), channel(ports, time, interrupts) {}
  // Members are built in the order declared: the ports take the interrupts, and the channel takes
  // the ports, the time and the interrupts, so it comes last.
  Interrupts interrupts;
  LinuxPorts ports;
  SerialTestTime time;
  ReceiverChannel channel;
};

constexpr const char* kOpenText = "COM1: 4800,N,8,1,ASC";

// Gives three lines for each fix, one second apart, so 30 fixes make 90 lines. The count goes
// straight into the seconds field, so it should stay at 60 or below.
std::vector<std::string> recordedStream(int fixes) {
  std::vector<std::string> lines;
  for (int i = 0; i < fixes; ++i) {
    // Pads to two digits: fix 7 gives "07" and the time 184507.00.
    const std::string second = (i < 10 ? "0" : "") + std::to_string(i);
    lines.push_back("$GPGGA,1845" + second + ".00,4823.517,N,12327.864,W,1,08,0.9,40.0,M,,,,*4A");
    lines.push_back("$GPGLL,4823.517,N,12327.864,W,1845" + second + ".00,A,A*6B");
    lines.push_back("$GPZDA,1845" + second + ".00,21,12,1995,00,00*7E");
  }
  return lines;
}

TEST(NetworkDevice, ATcpStreamArrivesWholeAndCloseSendsTheClosingByte) {
  LoopbackServer server;
  NetworkChannel net(server.url());
  net.channel.open(kOpenText);
  ASSERT_TRUE(server.accept());
  const std::vector<std::string> lines = recordedStream(30);  // far more than the queue holds
  std::string stream;
  for (const std::string& line : lines) stream += line + "\r\n";
  // The whole stream is sent before anything is read, so the bytes the queue has no room for must
  // wait without being lost.
  server.send(stream);
  for (const std::string& line : lines) ASSERT_EQ(readSentence(net.channel), line);
  // The lines arriving intact is not enough: the queue must not have flagged an overflow on the
  // way either.
  EXPECT_FALSE(net.channel.queue().overflowSeen());
  net.channel.close();
  EXPECT_FALSE(net.channel.isOpen());
  // Asking for two bytes when one is expected makes the read go on to the end of the connection,
  // which shows that nothing follows the closing byte.
  EXPECT_EQ(server.received(2), "\x1a");  // the closing byte, then the end
}

TEST(NetworkDevice, AServerThatClosesMidLineIsAVanishedDeviceUntilItComesBack) {
  uint16_t port = 0;
  {
    // The inner scope destroys this server, which frees its port for the refusal and the return
    // tested below.
    LoopbackServer server;
    port = server.port();
    NetworkChannel net(server.url());
    net.channel.open(kOpenText);
    ASSERT_TRUE(server.accept());
    server.send("$GPGLL,4823.517,N,12327.864,W,184500.00,A,A*6B\r\n");
    EXPECT_EQ(readSentence(net.channel), "$GPGLL,4823.517,N,12327.864,W,184500.00,A,A*6B");
    // An unfinished line: the read must end in an error, not return this fragment or wait for the
    // rest.
    server.send("$GPZDA,1845");
    server.closeClient();
    EXPECT_EQ(failureOf([&] { net.channel.readLine(); }), "Device I/O error");
    net.channel.close();  // a gone peer does not hold the close
    EXPECT_FALSE(net.channel.isOpen());
  }
  // The server is away: the port is refused.
  NetworkChannel net("tcp://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(failureOf([&] { net.channel.open(kOpenText); }), "Device unavailable");
  EXPECT_FALSE(net.channel.isOpen());
  // And back on the same port: the next open records again.
  LoopbackServer back(port);
  // Uses the channel whose open was just refused, so this also shows that a failed open leaves it
  // fit for another try.
  net.channel.open(kOpenText);
  ASSERT_TRUE(back.accept());
  back.send("$GPZDA,184501.00,21,12,1995,00,00*7E\r");
  EXPECT_EQ(readSentence(net.channel), "$GPZDA,184501.00,21,12,1995,00,00*7E");
  net.channel.close();
}

TEST(NetworkDevice, UnresolvableHostsAndUnmappedPortsAreUnavailable) {
  // The second host has capitals and a final dot, which the test for reserved names must see
  // through.
  for (const char* com1 : {"tcp://receiver.invalid:10110", "gpsd://NO-SUCH-HOST.INVALID."}) {
    SCOPED_TRACE(com1);
    NetworkChannel net(com1);
    EXPECT_EQ(failureOf([&] { net.channel.open(kOpenText); }), "Device unavailable");
  }
  // COM1 is given here, but the open asks for COM2, which NetworkChannel maps to a path that does
  // not exist.
  NetworkChannel net("tcp://127.0.0.1:1");
  EXPECT_EQ(failureOf([&] { net.channel.open("COM2: 4800,N,8,1,ASC"); }), "Device unavailable");
}

TEST(NetworkDevice, GpsdIsAskedForItsNmeaWatch) {
  LoopbackServer gpsd;
  NetworkChannel net(gpsd.url("gpsd"));
  net.channel.open(kOpenText);
  ASSERT_TRUE(gpsd.accept());
  const std::string watch = "?WATCH={\"enable\":true,\"nmea\":true}\n";
  // Comparing the full text also shows that the string's terminating zero is not sent in its place
  // or that bytes are missing.
  EXPECT_EQ(gpsd.received(watch.size()), watch);
  gpsd.send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n$GPGLL,4823.517,N,12327.864,W\r\n");
  // The JSON line is one more line that is no sentence of the recorder's.
  RecorderState state;
  // The reader must pass over the JSON line and stop at the position sentence after it.
  EXPECT_EQ(readRecognisedSentence(net.channel, state.intake), SentenceKind::position);
  EXPECT_EQ(state.intake.sentenceBody, "4823.517,N,12327.864,W");
  net.channel.close();
}

// A server whose queue of connections is full answers no new one: the open
// gives up at the connect time-out, and a break ends it at once.
TEST(NetworkDevice, AConnectThatHangsEndsAtItsTimeOutOrOnABreak) {
  // A backlog of 0 leaves room for hardly any waiting connection, and this server does not accept,
  // so the two fillers below use it up.
  LoopbackServer busy(0, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(busy.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
  }
  // Gives the fillers' connects time to settle, so that the queue is full before the channel
  // tries.
  std::this_thread::sleep_for(100ms);
  {
    NetworkChannel net(busy.url());
    // DS300 sets a time-out of 300 ms in place of the default of 5000.
    EXPECT_EQ(failureOf([&] { net.channel.open(std::string(kOpenText) + ",DS300"); }),
              "Device timeout");
  }
  {
    NetworkChannel net(busy.url());
    // The open blocks its thread, so it runs on another one while this thread requests the break.
    auto opener = std::async(std::launch::async, [&] {
      try {
        net.channel.open(std::string(kOpenText) + ",DS60000");
      } catch (const ProgramEnd& end) {
        // True stands for a break alone; a time-out or other device error falls through to false.
        return end.kind == ProgramEnd::Kind::breakRequest;
      } catch (const OperationError&) {
      }
      return false;
    });
    // Still waiting after 200 ms, so the break below meets an open in progress.
    EXPECT_EQ(opener.wait_for(200ms), std::future_status::timeout);
    net.interrupts.requestBreak();
    // The 5 s allowed are far below the 60 s time-out, so finishing in time must be due to the
    // break.
    ASSERT_EQ(opener.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(opener.get());
  }
  // The fillers stay open until both parts are done; closing them earlier could free places in the
  // queue.
  for (int fd : fillers) ::close(fd);
}

}  // namespace
}  // namespace fixlog
