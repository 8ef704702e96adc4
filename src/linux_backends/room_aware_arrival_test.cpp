#include "linux_backends/room_aware_arrival.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// A source that holds far more than the queue: a socket pair whose far end
// the test writes all at once, as a USB receiver hands over a whole epoch.
class ArrivalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0); }
  void TearDown() override {
    arrival.stop();
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void sendAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }
  // Reads `count` bytes as the program does: what the queue holds, else
  // what the socket holds, else a wait on the descriptor (bounded, so a
  // starved reader fails instead of hanging).
  std::string takeAll(size_t count) {
    std::string got;
    uint8_t chunk[256];
    while (got.size() < count) {
      EXPECT_LE(queue.size(), 512u);  // never more than the queue holds
      const size_t n = queue.takeSome(chunk, sizeof chunk);
      if (n > 0) {
        got.append(reinterpret_cast<const char*>(chunk), n);
        continue;
      }
      arrival.receive();
      if (queue.size() > 0) continue;
      pollfd p{arrival.descriptor(), POLLIN, 0};
      if (p.fd < 0 || poll(&p, 1, 10'000) != 1) {
        ADD_FAILURE() << "the reader starved after " << got.size() << " bytes";
        break;
      }
    }
    return got;
  }

  int fds[2] = {-1, -1};
  ReceiveQueue queue{512};
  RoomAwareArrival arrival;
};

std::string stream(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i)
    text += "$GPGSV,3,1,12," + std::to_string(i) + "*7A\r\n";
  text.resize(bytes);
  return text;
}

TEST_F(ArrivalTest, ABurstLargerThanTheQueueIsDeliveredWholeAndInOrder) {
  const std::string burst = stream(20'000);
  sendAll(burst);  // all of it waits in the socket before arrival starts
  arrival.start(fds[0], queue);
  arrival.receive();
  EXPECT_EQ(queue.size(), 512u);  // as much as fits, the rest left in the socket
  EXPECT_EQ(arrival.descriptor(), -1) << "a full queue is not waited on";
  const std::string got = takeAll(burst.size());
  EXPECT_EQ(got, burst);
  EXPECT_FALSE(queue.overflowSeen());
}

TEST_F(ArrivalTest, AFarSideThatClosesIsAVanishedDeviceAfterItsLastBytes) {
  arrival.start(fds[0], queue);
  // Closed at once: most of it still waits in the socket, and the queue is
  // full, when the end is seen. All of it is read before the error.
  const std::string last = stream(3000);
  sendAll(last);
  ::close(fds[1]);
  fds[1] = -1;
  EXPECT_EQ(takeAll(last.size()), last);
  arrival.receive();
  try {
    uint8_t byte;
    queue.takeSome(&byte, 1);
    ADD_FAILURE() << "a read after the end returned";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Device I/O error");
  }
}

TEST_F(ArrivalTest, ConvertedBytesKeepTheirMarks) {
  auto dropBangs = [](const uint8_t* bytes, size_t n, auto& out) {
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] != '!') out.push_back({bytes[i], ArrivalError::none});
    }
  };
  // Converted only when the read holds something to convert.
  auto hasBang = [](const uint8_t* bytes, size_t n) { return std::memchr(bytes, '!', n); };
  arrival.start(fds[0], queue, dropBangs,
                [&](const uint8_t* b, size_t n) { return hasBang(b, n) != nullptr; });
  sendAll("a!b!c");
  EXPECT_EQ(takeAll(3), "abc");
}

}  // namespace
}  // namespace fixlog
