#include "receiver/receive_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// The next byte (with its mark in the top bit), or -1 when none is queued.
int takeOne(ReceiveQueue& q) {
  uint8_t byte = 0;
  return q.takeSome(&byte, 1) == 1 ? byte : -1;
}

std::string failureOfTake(ReceiveQueue& q) {
  try {
    takeOne(q);
  } catch (const OperationError& e) {
    return e.message();
  }
  return "";
}

TEST(ReceiveQueue, AFullQueueDropsTheNewByteAndReportsItOnceBeforeTheQueuedOnes) {
  ReceiveQueue q;
  q.reset(4, false);
  q.arrive("abcde");
  EXPECT_EQ(q.size(), 4u);
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q), "Communication-buffer overflow");
  EXPECT_FALSE(q.overflowSeen());
  EXPECT_EQ(takeOne(q), 'a');
  EXPECT_EQ(takeOne(q), 'b');
}

TEST(ReceiveQueue, ABatchFromOneReadKeepsItsMarksAndItsLimit) {
  ReceiveQueue q;
  q.reset(3, false);
  q.arrive({{'a', ArrivalError::none},
            {'b', ArrivalError::framing},
            {'c', ArrivalError::none},
            {'d', ArrivalError::none}});
  EXPECT_EQ(q.size(), 3u);
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q), "Device I/O error");  // the line error comes first
  EXPECT_EQ(takeOne(q), 'a');
  EXPECT_EQ(takeOne(q), 'b' + 128);
  EXPECT_EQ(takeOne(q), 'c');
}

TEST(ReceiveQueue, ALineErrorWinsOverAnOverflowAndClearsBoth) {
  ReceiveQueue q;
  q.reset(2, false);
  q.arrive('x', ArrivalError::framing);
  q.arrive("yz");
  EXPECT_TRUE(q.overflowSeen());
  EXPECT_EQ(failureOfTake(q), "Device I/O error");
  EXPECT_FALSE(q.overflowSeen());
  EXPECT_EQ(takeOne(q), 'x' + 128);  // the marked byte comes out with its top bit
  EXPECT_EQ(takeOne(q), 'y');
}

TEST(ReceiveQueue, EveryLineErrorKindMarksItsByteButParityOnlyWhenItCounts) {
  for (ArrivalError kind :
       {ArrivalError::overrun, ArrivalError::framing, ArrivalError::lineBreak}) {
    ReceiveQueue q;
    q.arrive(0x01, kind);
    EXPECT_EQ(failureOfTake(q), "Device I/O error");
    EXPECT_EQ(takeOne(q), 0x81);
  }
  ReceiveQueue ignoring;
  ignoring.reset(512, false);
  ignoring.arrive('p', ArrivalError::parity);
  EXPECT_EQ(takeOne(ignoring), 'p');

  ReceiveQueue checking;
  checking.reset(512, true);
  checking.arrive('p', ArrivalError::parity);
  EXPECT_EQ(failureOfTake(checking), "Device I/O error");
  EXPECT_EQ(takeOne(checking), 'p' + 128);
}

TEST(ReceiveQueue, AVanishedDeviceFailsEveryReadUntilReset) {
  ReceiveQueue q;
  q.arrive("ab");
  q.deviceGone();
  // What it sent before it went is still read.
  EXPECT_EQ(takeOne(q), 'a');
  EXPECT_EQ(takeOne(q), 'b');
  EXPECT_EQ(failureOfTake(q), "Device I/O error");
  EXPECT_EQ(failureOfTake(q), "Device I/O error");
  q.clear();
  EXPECT_TRUE(q.isGone());
  q.reset(512, false);
  EXPECT_FALSE(q.isGone());
}

TEST(ReceiveQueue, TakingNeverWaitsAndTakesAtMostWhatIsAsked) {
  ReceiveQueue q;
  uint8_t out[8] = {};
  EXPECT_EQ(q.takeSome(out, sizeof out), 0u);  // empty: nothing, at once
  q.arrive("hello");
  EXPECT_EQ(q.takeSome(out, 3), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 3), "hel");
  EXPECT_EQ(q.takeSome(out, sizeof out), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 2), "lo");
  EXPECT_EQ(q.takeSome(out, sizeof out), 0u);
}

TEST(ReceiveQueue, ArrivalIsOfferedTheRoomThereIsAndNoMore) {
  ReceiveQueue q(8);
  EXPECT_EQ(q.roomForArrival(), 8u);
  q.arrive("abcde");
  EXPECT_EQ(q.roomForArrival(), 3u);  // any room is offered
  q.arrive("fgh");
  EXPECT_EQ(q.roomForArrival(), 0u);  // full
  for (char expected : std::string("abc")) EXPECT_EQ(takeOne(q), expected);
  EXPECT_EQ(q.roomForArrival(), 3u);  // each byte taken is room again
  EXPECT_FALSE(q.overflowSeen());
}

TEST(ReceiveQueue, BytesTheDriverLostFailTheNextRead) {
  ReceiveQueue q;
  q.arrive("ab");
  q.overflowed();
  EXPECT_EQ(failureOfTake(q), "Communication-buffer overflow");
  EXPECT_EQ(takeOne(q), 'a');
}

}  // namespace
}  // namespace fixlog
