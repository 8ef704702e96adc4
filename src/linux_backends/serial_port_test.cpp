#include "linux_backends/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/sentence_intake.h"
#include "linux_backends/system_time.h"
#include "receiver/receiver_channel.h"
#include "state/operation_error.h"
#include "testing/failure_of.h"
#include "testing/serial_test_support.h"

namespace fixlog {
namespace {

// A pseudo-terminal pair standing in for a receiver on a cable: the test
// writes the receiver's bytes on the master, the device under test opens the
// slave by its path.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    path = ttyname(slave);
    // Keep the slave open so the pair lives however the device opens and
    // closes its end.
    keeper = slave;
  }
  void TearDown() override {
    if (master >= 0) ::close(master);
    ::close(keeper);
  }
  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Bytes the program sent, as far as they have come.
  std::string received() {
    std::string got;
    pollfd p{master, POLLIN, 0};
    char buffer[64];
    while (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN)) {
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      p.events = POLLIN;
      if (poll(&p, 1, 0) <= 0) break;
    }
    return got;
  }

  int master = -1;
  int keeper = -1;
  std::string path;
};

// A channel on a Linux device whose COM1 is the given path.
class PtyChannel {
 public:
  explicit PtyChannel(const std::string& com1)
      : device(com1, "/nonexistent/fixlog-com2"), channel(device, time, interrupts) {}
  LinuxSerialDevice device;
  SerialTestTime time;
  Interrupts interrupts;
  ReceiverChannel channel;
};

struct Frame {
  const char* text;
  tcflag_t size, parity;
  bool twoStops;
};
const Frame kFrames[] = {
    {"N,8,1", CS8, 0, false},
    {"E,7,1", CS7, PARENB, false},
    {"O,7,2", CS7, PARENB | PARODD, true},
    {"M,7,1", CS7, PARENB | PARODD | CMSPAR, false},
    {"S,6,1", CS6, PARENB | CMSPAR, false},
    {"N,5,2", CS5, 0, true},
};
const std::pair<long, speed_t> kSpeeds[] = {
    {75, B75},       {110, B110},     {150, B150},     {300, B300},       {600, B600},
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

TEST(LineSettings, EveryFrameIsRawWithErrorsMarked) {
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(f.text);
    SerialSettings s = parseOpenText(std::string("COM1:4800,") + f.text);
    termios base{};
    base.c_iflag = ICRNL | IXON | ISTRIP | IGNBRK;
    base.c_lflag = ICANON | ECHO | ISIG;
    base.c_oflag = OPOST | ONLCR;
    termios t = lineSettings(base, s);
    EXPECT_EQ(t.c_cflag & CSIZE, f.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), f.parity);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, f.twoStops);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);  // carrier is watched by the program, not the driver
    EXPECT_EQ(t.c_iflag & (ICRNL | IGNCR | INLCR | IXON | ISTRIP | IGNBRK | BRKINT | IGNPAR), 0u);
    EXPECT_NE(t.c_iflag & PARMRK, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  // Framing errors need input checking; a parity is only checked with PE.
  EXPECT_NE(lineSettings({}, parseOpenText("COM1:4800,N,8")).c_iflag & INPCK, 0u);
  EXPECT_EQ(lineSettings({}, parseOpenText("COM1:4800,E,7")).c_iflag & INPCK, 0u);
  EXPECT_NE(lineSettings({}, parseOpenText("COM1:4800,E,7,1,PE")).c_iflag & INPCK, 0u);
}

TEST_F(PtyTest, OpensAtEverySpeedAndFrame) {
  PtyChannel pty(path);
  for (const auto& [speed, code] : kSpeeds) {
    for (const Frame& f : kFrames) {
      std::string text = "COM1:" + std::to_string(speed) + "," + f.text + ",ASC";
      SCOPED_TRACE(text);
      pty.channel.open(text);
      termios t{};
      ASSERT_EQ(tcgetattr(master, &t), 0);  // a master reports its slave's settings
      EXPECT_EQ(cfgetospeed(&t), code);
      EXPECT_EQ(cfgetispeed(&t), code);
      // A pseudo-terminal always keeps 8 bits without parity; the rest sticks.
      EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), f.parity & (PARODD | CMSPAR));
      EXPECT_EQ((t.c_cflag & CSTOPB) != 0, f.twoStops);
      EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
      EXPECT_EQ(t.c_iflag & (ICRNL | IGNCR | INLCR | IXON | ISTRIP), 0u);
      pty.channel.close();
      EXPECT_EQ(received(), "\x1a");
    }
  }
}

TEST_F(PtyTest, ReadsCrLfAndCrOnlyStreams) {
  PtyChannel pty(path);
  // A pseudo-terminal has no modem lines: they count as raised, so the
  // program's own text opens without DS0.
  pty.channel.open("COM1: 4800,N,8,1,ASC");
  send("$GNGLL,4823.517,N,12327.864,W\r\n$GNZDA,184503.00,21,12,1995,00,00*7E\r\n");
  EXPECT_EQ(pty.channel.readLine(), "$GNGLL,4823.517,N,12327.864,W");
  EXPECT_EQ(pty.channel.readLine(), "$GNZDA,184503.00,21,12,1995,00,00*7E");
  send("$GPGLL,1\r$GPZDA,2\r");
  EXPECT_EQ(readSentence(pty.channel), "$GPGLL,1");
  EXPECT_EQ(readSentence(pty.channel), "$GPZDA,2");
  // Byte values the driver escapes pass unchanged; after a binary byte a
  // Ctrl+Z is data.
  send("\xff\x1a\x80\r");
  EXPECT_EQ(pty.channel.readLine(),
            "\xff\x1a"
            "\x80");
}

// A USB receiver hands over a whole epoch at once, and a pty fed by a tool
// more than that: what does not fit the queue waits with the driver.
TEST_F(PtyTest, BurstsLargerThanTheQueueLoseNothing) {
  PtyChannel pty(path);
  pty.channel.open("COM1: 4800,N,8,1,ASC");
  std::string burst;
  std::vector<std::string> sent;
  for (int i = 0; i < 60; ++i) {
    sent.push_back("$GPGSV,3,1,12,01,40,083,46,02,17,308,41*7" + std::to_string(i % 10));
    burst += sent.back() + "\r\n";
  }
  ASSERT_GT(burst.size(), 2000u);
  send(burst);
  for (const std::string& line : sent) EXPECT_EQ(readSentence(pty.channel), line);
  EXPECT_FALSE(pty.channel.queue().overflowSeen());
}

// A time record's sample is stamped with the read that ended the silence
// before its epoch: every line of one burst carries that read's time, and the
// next burst after a silence its own.
TEST_F(PtyTest, ALinesEpochIsTheReadThatEndedTheSilenceBeforeIt) {
  LinuxSerialDevice device(path, "/nonexistent/fixlog-com2");
  LinuxTimeSource time;
  Interrupts interrupts;
  ReceiverChannel channel(device, time, interrupts);
  channel.open("COM1: 4800,N,8,1,ASC");
  EXPECT_FALSE(channel.lastLineEpochMicros());
  for (int epoch = 0; epoch < 2; ++epoch) {
    SCOPED_TRACE(epoch);
    int64_t sentAt = 0;
    auto receiver = std::async(std::launch::async, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      sentAt = time.monotonicMicros();
      send("$GPGGA,184503.00,4823.517,N\r\n$GPGLL,4823.517,N\r\n$GPZDA,184503.00,21,12,1995,,\r\n");
    });
    EXPECT_EQ(channel.readLine(), "$GPGGA,184503.00,4823.517,N");
    receiver.wait();
    const std::optional<int64_t> first = channel.lastLineEpochMicros();
    EXPECT_EQ(channel.readLine(), "$GPGLL,4823.517,N");
    EXPECT_EQ(channel.readLine(), "$GPZDA,184503.00,21,12,1995,,");
    const int64_t readBy = time.monotonicMicros();
    ASSERT_TRUE(first);
    EXPECT_EQ(channel.lastLineEpochMicros(), first);
    EXPECT_GE(*first, sentAt);
    EXPECT_LE(*first, readBy);
  }
  channel.release();
}

// Nothing wakes the reader while the receiver is silent; a request does.
TEST_F(PtyTest, ABreakOrAStopEndsASilentWaitAtOnce) {
  for (bool isStop : {false, true}) {
    SCOPED_TRACE(isStop ? "stop" : "break");
    PtyChannel pty(path);
    pty.channel.open("COM1: 4800,N,8,1,ASC");
    auto reader = std::async(std::launch::async, [&] {
      try {
        pty.channel.readLine();
      } catch (const ProgramEnd& end) {
        return end.kind;
      }
      return ProgramEnd::Kind::inputEnded;
    });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    isStop ? pty.interrupts.requestStop() : pty.interrupts.requestBreak();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(reader.get(), isStop ? ProgramEnd::Kind::stop : ProgramEnd::Kind::breakRequest);
    pty.channel.release();
  }
}

TEST_F(PtyTest, AClosedFarSideIsADeviceErrorAndCloseStillReleases) {
  PtyChannel pty(path);
  pty.channel.open("COM1: 4800,N,8,1,ASC");
  send("$GPGLL,48");
  ::close(master);
  master = -1;
  EXPECT_EQ(failureOf([&] { pty.channel.readLine(); }), "Device I/O error");
  pty.channel.close();
  EXPECT_FALSE(pty.channel.isOpen());
}

TEST_F(PtyTest, ASecondOpenOfThePortIsRefused) {
  PtyChannel first(path);
  PtyChannel second(path);
  first.channel.open("COM1: 4800,N,8,1,ASC");
  EXPECT_EQ(failureOf([&] { second.channel.open("COM1: 4800,N,8,1,ASC"); }), "File already open");
  EXPECT_FALSE(second.channel.isOpen());
  first.channel.close();
  second.channel.open("COM1: 4800,N,8,1,ASC");
  EXPECT_TRUE(second.channel.isOpen());
}

TEST_F(PtyTest, MissingOrNonSerialPathsAreUnavailable) {
  PtyChannel pty(path);
  EXPECT_EQ(failureOf([&] { pty.channel.open("COM2: 4800,N,8,1,ASC"); }), "Device unavailable");

  const std::filesystem::path plain =
      std::filesystem::temp_directory_path() / ("fixlog-not-a-port-" + std::to_string(getpid()));
  std::ofstream(plain) << "x";
  PtyChannel file(plain.string());
  EXPECT_EQ(failureOf([&] { file.channel.open("COM1: 4800,N,8,1,ASC"); }), "Device unavailable");
  std::filesystem::remove(plain);

  PtyChannel unmapped("");
  EXPECT_EQ(failureOf([&] { unmapped.channel.open("COM1: 4800,N,8,1,ASC"); }),
            "Device unavailable");
}

// What the event log and the closing line on stderr say behind the message.
TEST_F(PtyTest, AFailedOpenNamesThePortItsDeviceAndTheSystemsReason) {
  PtyChannel pty(path);
  try {
    pty.channel.open("COM2: 4800,N,8,1,ASC");
    ADD_FAILURE() << "opened a missing device";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.operation(), "open COM2");
    EXPECT_EQ(e.detail(), "COM2 is /nonexistent/fixlog-com2: No such file or directory");
  }
  try {
    pty.channel.open("COM1: 14400,N,8,1,ASC");
    ADD_FAILURE() << "opened at 14400";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Bad file name");
    EXPECT_EQ(e.detail(), "speed 14400 is not supported");
  }
}

TEST(MarkedByteDecoder, UndoesTheDriversMarks) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<std::pair<uint8_t, ArrivalError>> out;
  };
  using E = ArrivalError;
  const Case cases[] = {
      {{'a', 'b'}, {{'a', E::none}, {'b', E::none}}},
      {{0xFF, 0xFF}, {{0xFF, E::none}}},
      {{0xFF, 0x00, 'x'}, {{'x', E::parity}}},
      {{0xFF, 0x00, 0x00}, {{0x00, E::lineBreak}}},
      {{0xFF, 'q'}, {{0xFF, E::none}, {'q', E::none}}},
      {{0xFF, 0x00, 0xFF, 0xFF, 0xFF}, {{0xFF, E::parity}, {0xFF, E::none}}},
  };
  for (const Case& c : cases) {
    MarkedByteDecoder decoder(E::parity);
    std::vector<std::pair<uint8_t, ArrivalError>> got;
    for (uint8_t b : c.in) decoder.feed(b, [&](uint8_t v, E e) { got.emplace_back(v, e); });
    EXPECT_EQ(got, c.out);
  }
}

}  // namespace
}  // namespace fixlog
