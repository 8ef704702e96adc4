/*
 * Checks the log's line format, its calendar arithmetic and its handling of failures, with fakes
 * for the machine's time and the sink.
 */
#include "platform/event_log.h"

#include <gtest/gtest.h>

#include "testing/fake_log.h"
#include "testing/fake_time.h"

namespace fixlog {
namespace {

TEST(EventLog, LinesCarryTheMachinesUtcTimeAndTheProgramClock) {
  FakeTimeSource time;
  // Local 04:05:06.789 at 8 hours behind UTC must be logged as 12:05:06.789Z; the program clock is
  // set separately and must not shift it.
  time.setLocal(2026, 12, 24, 4, 5, 6, 789'000);
  time.setZoneOffsetMicros(-8LL * 3600 * 1'000'000);  // local is UTC - 8 h
  Clock clock(time);
  clock.setTime("10:45:03");
  FakeLogSink sink;
  EventLog log;
  log.write("ignored");  // not attached yet: nothing, no trouble
  log.attach(sink, time, clock);
  log.write("pause");
  // The quotes pass unchanged, while CR and LF become \x0d and \x0a, so the event stays on one
  // line.
  log.write("tag", "\"two\r\nlines\"");
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0], "2026-12-24T12:05:06.789Z 10:45:03 pause");
  EXPECT_EQ(sink.lines[1], "2026-12-24T12:05:06.789Z 10:45:03 tag \"two\\x0d\\x0alines\"");
  EXPECT_EQ(log.trouble(), "");
}

TEST(EventLog, IsoUtcAcrossTheCalendar) {
  EXPECT_EQ(EventLog::isoUtc(0), "1970-01-01T00:00:00.000Z");
  // A leap day in a century year; 999'999 µs is cut to .999, not rounded up into March.
  EXPECT_EQ(EventLog::isoUtc(civilMicros(2000, 2, 29, 23, 59, 59, 999'999)),
            "2000-02-29T23:59:59.999Z");
  // One millisecond before the epoch, where division toward zero would pick the wrong day.
  EXPECT_EQ(EventLog::isoUtc(-1'000), "1969-12-31T23:59:59.999Z");
}

TEST(EventLog, TheFirstFailureIsKeptAndWritingGoesOn) {
  FakeTimeSource time;
  Clock clock(time);
  FakeLogSink sink;
  EventLog log;
  log.attach(sink, time, clock);
  sink.failing = true;
  log.write("pause");
  // The sink works again, so "resume" is written, yet that success does not clear the trouble.
  sink.failing = false;
  log.write("resume");
  EXPECT_EQ(log.trouble(), "No space left on device");
  ASSERT_EQ(sink.lines.size(), 1u);
  log.noteTrouble("later trouble");
  EXPECT_EQ(log.trouble(), "No space left on device");
}

}  // namespace
}  // namespace fixlog
