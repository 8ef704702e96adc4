#include "receiver/receive_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "state/operation_error.h"

namespace fixlog {
namespace {

std::string failureOfTake(ReceiveQueue& q, const Interrupts& interrupts) {
  try {
    q.take(interrupts);
  } catch (const OperationError& e) {
    return e.message();
  }
  return "";
}

TEST(ReceiveQueue, AFullQueueDropsTheNewByteAndReportsItOnceBeforeTheQueuedOnes) {
  Interrupts interrupts;
  ReceiveQueue q;
  q.reset(4, false);
  q.arrive("abcde");
  EXPECT_EQ(q.size(), 4u);
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q, interrupts), "Communication-buffer overflow");
  EXPECT_FALSE(q.overflowSeen());
  EXPECT_EQ(q.take(interrupts), 'a');
  EXPECT_EQ(q.take(interrupts), 'b');
}

TEST(ReceiveQueue, ABatchFromOneReadKeepsItsMarksAndItsLimit) {
  Interrupts interrupts;
  ReceiveQueue q;
  q.reset(3, false);
  q.arrive({{'a', ArrivalError::none},
            {'b', ArrivalError::framing},
            {'c', ArrivalError::none},
            {'d', ArrivalError::none}});
  EXPECT_EQ(q.size(), 3u);
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q, interrupts), "Device I/O error");  // the line error comes first
  EXPECT_EQ(q.take(interrupts), 'a');
  EXPECT_EQ(q.take(interrupts), 'b' + 128);
  EXPECT_EQ(q.take(interrupts), 'c');
}

TEST(ReceiveQueue, ALineErrorWinsOverAnOverflowAndClearsBoth) {
  Interrupts interrupts;
  ReceiveQueue q;
  q.reset(2, false);
  q.arrive('x', ArrivalError::framing);
  q.arrive("yz");
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q, interrupts), "Device I/O error");
  EXPECT_FALSE(q.overflowSeen());
  EXPECT_EQ(q.take(interrupts), 'x' + 128);  // the marked byte comes out with its top bit
  EXPECT_EQ(q.take(interrupts), 'y');
}

TEST(ReceiveQueue, EveryLineErrorKindMarksItsByteButParityOnlyWhenItCounts) {
  Interrupts interrupts;
  for (ArrivalError kind :
       {ArrivalError::overrun, ArrivalError::framing, ArrivalError::lineBreak}) {
    ReceiveQueue q;
    q.arrive(0x01, kind);
    EXPECT_EQ(failureOfTake(q, interrupts), "Device I/O error");
    EXPECT_EQ(q.take(interrupts), 0x81);
  }
  ReceiveQueue ignoring;
  ignoring.reset(512, false);
  ignoring.arrive('p', ArrivalError::parity);
  EXPECT_EQ(ignoring.take(interrupts), 'p');

  ReceiveQueue checking;
  checking.reset(512, true);
  checking.arrive('p', ArrivalError::parity);
  EXPECT_EQ(failureOfTake(checking, interrupts), "Device I/O error");
  EXPECT_EQ(checking.take(interrupts), 'p' + 128);
}

TEST(ReceiveQueue, AVanishedDeviceFailsEveryReadUntilReset) {
  Interrupts interrupts;
  ReceiveQueue q;
  q.arrive("ab");
  q.deviceGone();
  // What it sent before it went is still read.
  EXPECT_EQ(q.take(interrupts), 'a');
  EXPECT_EQ(q.take(interrupts), 'b');
  EXPECT_EQ(failureOfTake(q, interrupts), "Device I/O error");
  EXPECT_EQ(failureOfTake(q, interrupts), "Device I/O error");
  q.clear();
  EXPECT_TRUE(q.isGone());
  q.reset(512, false);
  EXPECT_FALSE(q.isGone());
}

TEST(ReceiveQueue, AWaitingReaderGetsBytesFromAnotherThreadInOrder) {
  Interrupts interrupts;
  ReceiveQueue q;
  std::thread arrival([&] {
    for (char c : std::string("hello")) q.arrive(static_cast<uint8_t>(c));
  });
  std::string got;
  for (int i = 0; i < 5; ++i) got += static_cast<char>(q.take(interrupts));
  arrival.join();
  EXPECT_EQ(got, "hello");
}

TEST(ReceiveQueue, ABreakRequestEndsTheWait) {
  Interrupts interrupts;
  ReceiveQueue q;
  std::thread other([&] { interrupts.requestBreak(); });
  try {
    q.take(interrupts);
    ADD_FAILURE() << "take returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::breakRequest);
  }
  other.join();
}

TEST(ReceiveQueue, AStarvedReaderAsksItsSourceOncePerEmptyQueue) {
  Interrupts interrupts;
  ReceiveQueue q;
  int asked = 0;
  q.setStarvedHandler([&] {
    ++asked;
    q.arrive("ok");
  });
  EXPECT_EQ(q.take(interrupts), 'o');
  EXPECT_EQ(q.take(interrupts), 'k');
  EXPECT_EQ(asked, 1);
}

TEST(ReceiveQueue, ArrivalThatWaitsForRoomIsToldOnceHalfTheQueueIsFree) {
  Interrupts interrupts;
  ReceiveQueue q(8);
  int told = 0;
  q.setRoomHandler([&] { ++told; });
  EXPECT_EQ(q.roomForArrival(), 8u);
  q.arrive("abcde");
  EXPECT_EQ(q.roomForArrival(), 3u);  // any room is offered
  EXPECT_EQ(told, 0);
  q.arrive("fgh");
  EXPECT_EQ(q.roomForArrival(), 0u);  // full: wait for half
  for (char expected : std::string("abc")) EXPECT_EQ(q.take(interrupts), expected);
  EXPECT_EQ(told, 0);  // 3 free: less than half
  EXPECT_EQ(q.take(interrupts), 'd');
  EXPECT_EQ(told, 1);  // 4 free now
  EXPECT_EQ(q.take(interrupts), 'e');
  EXPECT_EQ(told, 1);  // told once per wait
  EXPECT_EQ(q.roomForArrival(), 5u);
  EXPECT_FALSE(q.overflowSeen());
}

TEST(ReceiveQueue, BytesTheDriverLostFailTheNextRead) {
  Interrupts interrupts;
  ReceiveQueue q;
  q.arrive("ab");
  q.overflowed();
  EXPECT_EQ(failureOfTake(q, interrupts), "Communication-buffer overflow");
  EXPECT_EQ(q.take(interrupts), 'a');
}

}  // namespace
}  // namespace fixlog
