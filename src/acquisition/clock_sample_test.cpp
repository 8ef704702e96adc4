#include "acquisition/clock_sample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "recorder/notice_line.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

TEST(ClockSample, TheReceiversUtcComesFromTheTimeAndTheDateToTheMicrosecond) {
  EXPECT_EQ(receiverUtcMicros("184503.25,21,12,1995,00,00"),
            civilMicros(1995, 12, 21, 18, 45, 3, 250'000));
  EXPECT_EQ(receiverUtcMicros("000000,01,01,2027,,"), civilMicros(2027, 1, 1, 0, 0, 0));
  EXPECT_EQ(receiverUtcMicros("235959.1234567,31,12,2026"),
            civilMicros(2026, 12, 31, 23, 59, 59, 123'456));
  // No time, no date, a leap second or a field out of range: no sample.
  for (const char* body : {",21,12,1995,00,00", "184503.25,,,,00,00", "235960.00,31,12,2016,,",
                           "184503.2x,21,12,1995", "184503,21,13,1995", "184503,21,12,95"}) {
    EXPECT_FALSE(receiverUtcMicros(body)) << body;
  }
}

TEST(ClockSample, OffsetIsTheReceiversUtcLessTheMachinesAtTheEpoch) {
  const int64_t machine = civilMicros(1995, 12, 21, 18, 45, 3, 312'500);
  const std::optional<ClockSample> sample = clockSampleOf("184503.25,21,12,1995,00,00", machine);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->machineUtcMicros, machine);
  EXPECT_DOUBLE_EQ(sample->offsetSeconds, -0.0625);
  EXPECT_EQ(sample->leap, 0);
}

TEST(ClockSample, ATimeWithoutTheReceiversDateCountsOnTheNearestDay) {
  // 23:59:59.5 from the receiver, read 1 s later by a machine already in the next day
  // (whose own local date the body carries): the offset is half a second, not a day.
  const int64_t machine = civilMicros(2027, 1, 3, 0, 0, 0, 500'000);
  const std::optional<ClockSample> late = clockSampleOf("235959.50,03,01,2027,,", machine, false);
  ASSERT_TRUE(late);
  EXPECT_DOUBLE_EQ(late->offsetSeconds, -1.0);
  const std::optional<ClockSample> early =
      clockSampleOf("000000.25,01,01,2027,,", civilMicros(2027, 1, 2, 23, 59, 59), false);
  ASSERT_TRUE(early);
  EXPECT_DOUBLE_EQ(early->offsetSeconds, 1.25);
  // The receiver's own date is taken as it is.
  EXPECT_DOUBLE_EQ(clockSampleOf("235959.50,03,01,2027,,", machine)->offsetSeconds, 86'399.0);
}

// A time daemon that takes or refuses samples as the test says.
class FakeReferenceClock : public ReferenceClock {
 public:
  std::string send(const ClockSample& sample) override {
    if (refusal.empty()) sent.push_back(sample);
    return refusal;
  }
  std::string destination() const override { return "/run/chrony.gps.sock"; }
  std::string refusal;
  std::vector<ClockSample> sent;
};

TEST(ClockSample, GoesToTheDaemonStampedWithTheEpochsArrivalAndARefusalIsNoticedOnce) {
  RecorderHarness h;
  FakeReferenceClock chrony;
  h.recorder.referenceClock = &chrony;
  // The machine's UTC is 8 hours behind its local time; the epoch began 340 ms ago.
  h.time.setZoneOffsetMicros(-8LL * 3'600'000'000);
  h.receiver.epochMicros = h.time.monotonicMicros();
  h.time.advance(340'000);
  const int64_t machineAtEpoch = h.time.utcMicros() - 340'000;

  sendClockSample(h.recorder, "180000.00,21,12,1995,00,00");
  ASSERT_EQ(chrony.sent.size(), 1u);
  EXPECT_EQ(chrony.sent[0].machineUtcMicros, machineAtEpoch);
  EXPECT_DOUBLE_EQ(chrony.sent[0].offsetSeconds,
                   static_cast<double>(civilMicros(1995, 12, 21, 18, 0, 0) - machineAtEpoch) / 1e6);

  chrony.refusal = "no chronyd listening at /run/chrony.gps.sock";
  sendClockSample(h.recorder, "180001.00,21,12,1995,00,00");
  sendClockSample(h.recorder, "180002.00,21,12,1995,00,00");
  EXPECT_EQ(h.row(17), "Clock samples not taken: no chronyd listening at /run/chrony.gps.sock");
  chrony.refusal.clear();
  sendClockSample(h.recorder, "180003.00,21,12,1995,00,00");
  EXPECT_EQ(chrony.sent.size(), 2u);
  EXPECT_EQ(h.row(17), "");
  std::vector<std::string> clockLines;
  for (const std::string& line : h.logSink.lines) {
    if (line.find(" clock ") != std::string::npos)
      clockLines.push_back(line.substr(line.find(" clock ")));
  }
  EXPECT_EQ(clockLines,
            (std::vector<std::string>{
                " clock samples not taken: no chronyd listening at /run/chrony.gps.sock",
                " clock samples reach /run/chrony.gps.sock again"}));
}

TEST(ClockSample, NothingIsSentWithoutADaemonOrAnEpoch) {
  RecorderHarness h;
  sendClockSample(h.recorder, "180000.00,21,12,1995,00,00");  // CLOCK = program: no daemon
  FakeReferenceClock chrony;
  h.recorder.referenceClock = &chrony;
  sendClockSample(h.recorder, "180000.00,21,12,1995,00,00");  // the channel cannot tell
  EXPECT_TRUE(chrony.sent.empty());
}

}  // namespace
}  // namespace fixlog
