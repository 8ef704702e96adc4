#include "platform/linux/room_aware_arrival.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

using namespace std::chrono_literals;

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
  // Reads `count` bytes on another thread, with a guard against a hang.
  std::string takeOnReader(size_t count) {
    auto reader = std::async(std::launch::async, [&] {
      std::string got;
      while (got.size() < count) got += static_cast<char>(queue.take(interrupts));
      return got;
    });
    if (reader.wait_for(10s) != std::future_status::ready) {
      interrupts.requestStop();  // frees the reader so the test can end
      ADD_FAILURE() << "the reader starved";
    }
    return reader.get();
  }

  int fds[2] = {-1, -1};
  Interrupts interrupts;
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
  ASSERT_TRUE(arrival.start(fds[0], queue));
  ASSERT_TRUE([&] {
    for (int i = 0; i < 1000 && queue.size() < 512; ++i) std::this_thread::sleep_for(1ms);
    return true;
  }());
  EXPECT_LE(queue.size(), 512u);  // never more than the queue holds
  const std::string got = takeOnReader(burst.size());
  EXPECT_EQ(got, burst);
  EXPECT_FALSE(queue.overflowSeen());
}

TEST_F(ArrivalTest, AFarSideThatClosesIsAVanishedDeviceAfterItsLastBytes) {
  ASSERT_TRUE(arrival.start(fds[0], queue));
  // Closed at once: most of it still waits in the socket, and the queue is
  // full, when the end is seen. All of it is read before the error.
  const std::string last = stream(3000);
  sendAll(last);
  ::close(fds[1]);
  fds[1] = -1;
  EXPECT_EQ(takeOnReader(last.size()), last);
  try {
    queue.take(interrupts);
    ADD_FAILURE() << "a read after the end returned";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Device I/O error");
  }
}

TEST_F(ArrivalTest, ConvertedBytesKeepTheirMarks) {
  ASSERT_TRUE(arrival.start(fds[0], queue, [](const uint8_t* bytes, size_t n, auto& out) {
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] != '!') out.push_back({bytes[i], ArrivalError::none});
    }
  }));
  sendAll("a!b!c");
  EXPECT_EQ(takeOnReader(3), "abc");
}

}  // namespace
}  // namespace fixlog
