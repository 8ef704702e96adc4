/*
 * Checks the calendar conversions and the program's clock against a fake time source, so each
 * instant is exact and moves only when a test moves it. The clock tests set the machine's local
 * time, act on the clock, then read back its text, date or microseconds. Those for system sync
 * also inspect the UTC values requested of the source, which separates what the machine was told
 * from what the program shows.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>

#include "state/operation_error.h"
#include "testing/fake_time.h"

namespace fixlog {
namespace {

constexpr int64_t kHour = 3600 * kMicrosPerSecond;

// The source is declared before the clock because members are built in that order and the clock
// keeps a reference to it.
class ClockTest : public ::testing::Test {
 protected:
  FakeTimeSource time;
  Clock clock{time};
};

TEST(CivilTime, DaysRoundTripAcrossLeapDaysAndCenturies) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(daysFromCivil(2000, 3, 1) - daysFromCivil(2000, 2, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(daysFromCivil(1900, 3, 1) - daysFromCivil(1900, 2, 28), 1);  // 1900 is not
  // The range reaches about 2,190 years either side of 1970, so years below zero also exercise the
  // negative branch of the era division.
  for (int64_t days = -800'000; days <= 800'000; days += 997) {
    CivilDate date = civilFromDays(days);
    EXPECT_EQ(daysFromCivil(date.year, date.month, date.day), days);
  }
}

TEST_F(ClockTest, TimeTextRoundsToTheNearestSecond) {
  struct Case {
    int hour, minute, second;
    int64_t micros;
    const char* shown;
  };
  const Case cases[] = {
      {12, 0, 0, 500'000, "12:00:01"},   {12, 0, 0, 499'999, "12:00:00"},
      {9, 5, 7, 999'999, "09:05:08"},    {12, 59, 59, 500'000, "13:00:00"},
      {23, 59, 59, 500'000, "00:00:00"}, {0, 0, 0, 0, "00:00:00"},
      {23, 59, 59, 499'999, "23:59:59"},
  };
  // Half a second is added before the fraction is dropped: 12:59:59.5 becomes 13:00:00, and
  // 23:59:59.5 reaches second 86,400, which wraps to 0.
  for (const Case& c : cases) {
    time.setLocal(1996, 2, 14, c.hour, c.minute, c.second, c.micros);
    EXPECT_EQ(clock.timeText(), c.shown)
        << c.hour << ":" << c.minute << ":" << c.second << "+" << c.micros;
    // The text of an instant read before is the same, with no reading of its own.
    EXPECT_EQ(Clock::timeTextAt(civilMicros(1996, 2, 14, c.hour, c.minute, c.second, c.micros)),
              c.shown)
        << c.hour << ":" << c.minute << ":" << c.second << "+" << c.micros;
  }
}

// The text rounds, so it turns at each half second: the wait runs to the next.
TEST(ClockText, ChangesAtTheNextHalfSecond) {
  const struct {
    int64_t intoSecond, until;
  } cases[] = {
      {0, 500'000}, {200'000, 300'000}, {499'999, 1}, {500'000, 1'000'000}, {700'000, 800'000}};
  const int64_t base = civilMicros(2026, 12, 24, 10, 5, 0);
  for (const auto& c : cases) {
    // The wait is (1,500,000 - intoSecond) modulo 1,000,000: 700,000 gives 800,000, while 500,000
    // gives 0 and is replaced by a full second.
    EXPECT_EQ(Clock::microsUntilTextChanges(base + c.intoSecond), c.until) << c.intoSecond;
    // Before the epoch the same instant within its second gives the same wait.
    EXPECT_EQ(Clock::microsUntilTextChanges(-5'000'000 + c.intoSecond), c.until) << c.intoSecond;
  }
}

TEST_F(ClockTest, DateTextIsMonthDayYearOfTheUnroundedInstant) {
  // In the last half second of a day the two texts disagree: the time has rounded up to midnight,
  // but the date has not moved.
  time.setLocal(1996, 12, 31, 23, 59, 59, 600'000);
  EXPECT_EQ(clock.timeText(), "00:00:00");
  EXPECT_EQ(clock.dateText(), "12-31-1996");
  time.setLocal(1996, 2, 29, 8, 0, 0);
  EXPECT_EQ(clock.dateText(), "02-29-1996");
  time.setLocal(2031, 3, 1, 0, 0, 0);
  EXPECT_EQ(clock.dateText(), "03-01-2031");
}

TEST_F(ClockTest, SetTimeAcceptsOneOrTwoDigitFieldsAndEitherSeparator) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"10:45:03", "10:45:03"},
      {"1.2.3", "01:02:03"},
      {"9:05.07", "09:05:07"},
      {"23:59:59", "23:59:59"},
      {"00:00:00", "00:00:00"},
      // Left-out fields count as 0.
      {"12", "12:00:00"},
      {"12:30", "12:30:00"},
      {"7.5", "07:05:00"},
  };
  for (const Case& c : cases) {
    // The offset of the previous case is still in force, so each setting also has to replace an
    // earlier one. The .73 s must not survive into the new time.
    time.setLocal(1996, 2, 14, 14, 35, 20, 730'000);
    clock.setTime(c.text);
    EXPECT_EQ(clock.timeText(), c.shown) << c.text;
    EXPECT_EQ(clock.dateText(), "02-14-1996") << c.text;
  }
}

TEST_F(ClockTest, SetTimeZeroesTheFractionAndTheClockRunsOn) {
  time.setLocal(1996, 2, 14, 14, 35, 20, 730'000);
  clock.setTime("10:45:03");
  // One microsecond short of the half second, the text still shows the second that was set; the
  // next microsecond turns it.
  time.advance(499'999);
  EXPECT_EQ(clock.timeText(), "10:45:03");
  time.advance(1);
  EXPECT_EQ(clock.timeText(), "10:45:04");
  time.advance(60 * kMicrosPerSecond);
  EXPECT_EQ(clock.timeText(), "10:46:04");
  // A second setting starts again from the time it gives.
  clock.setTime("01:00:00");
  EXPECT_EQ(clock.timeText(), "01:00:00");
}

TEST_F(ClockTest, SettingPastMidnightKeepsTheDate) {
  time.setLocal(1996, 12, 31, 23, 59, 58);
  // The clock goes back almost a whole day here instead of on to January 1.
  clock.setTime("00:00:30");
  EXPECT_EQ(clock.dateText(), "12-31-1996");
  EXPECT_EQ(clock.timeText(), "00:00:30");

  // A new clock starts with no offset, so the first setting cannot influence this half.
  Clock fresh(time);
  time.setLocal(1997, 1, 1, 0, 0, 1);
  fresh.setTime("23:59:59");
  EXPECT_EQ(fresh.dateText(), "01-01-1997");
  // Running on from there does change the date, as a running clock does.
  time.advance(2 * kMicrosPerSecond);
  EXPECT_EQ(fresh.dateText(), "01-02-1997");
}

TEST_F(ClockTest, BadTextsAreIllegalFunctionCallsAndChangeNothing) {
  // The refusals include missing fields, a separator with nothing after it, a third digit where a
  // separator belongs, values out of range and leftover characters. Second 60 is refused even at
  // 23:59.
  const char* texts[] = {
      "",         " 10:45:03", "x",         "24:00:00", "12:60:00", "12:00:60",  "99:00:00",
      "12-00-00", "12:00:00x", "12:00:00 ", "12:",      "12:30:",   "123:00:00", ":12:00",
      "12:,,:,,", "235960",    "23:59:60",  "12:3a:00", "12::00",   "1:2:3:4",
  };
  // A setting made beforehand gives the clock a nonzero offset, so a failed call that cleared it
  // would be noticed.
  clock.setTime("08:00:00");
  int64_t before = clock.nowMicros();
  for (const char* text : texts) {
    try {
      clock.setTime(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Illegal function call") << text;
    }
    EXPECT_EQ(clock.nowMicros(), before) << text;
  }
  EXPECT_TRUE(time.systemSetRequests().empty());
}

TEST_F(ClockTest, WithoutSystemSyncTheMachineClockIsLeftAlone) {
  clock.setTime("10:45:03");
  EXPECT_TRUE(time.systemSetRequests().empty());
}

TEST_F(ClockTest, SystemSyncSetsTheMachineToTheShownTimeLessTheHourOffset) {
  time.setZoneOffsetMicros(1 * kHour);  // the machine keeps some zone of its own
  time.setLocal(1996, 2, 14, 14, 35, 20, 250'000);
  clock.enableSystemSync(-8);
  clock.setTime("10:45:03");

  ASSERT_EQ(time.systemSetRequests().size(), 1u);
  // 10:45:03 less -8 hours is 18:45:03 UTC, and the machine's zone, one hour ahead, then reads
  // 19:45:03.
  EXPECT_EQ(time.systemSetRequests()[0], civilMicros(1996, 2, 14, 18, 45, 3));
  // The machine moved to its own zone's view of that instant; the program's
  // clock still shows exactly the time set.
  EXPECT_EQ(time.localMicros(), civilMicros(1996, 2, 14, 19, 45, 3));
  // The offset must come from the machine's time after the change: 10:45:03 - 19:45:03 is -9
  // hours. Taken from the earlier 14:35:20.25, it would make the clock show 15:54:46.
  EXPECT_EQ(clock.nowMicros(), civilMicros(1996, 2, 14, 10, 45, 3));
  EXPECT_EQ(clock.timeText(), "10:45:03");
}

TEST_F(ClockTest, SystemSyncRefusedStillSetsTheProgramClock) {
  // The source still records the request but leaves its time at 03:00:00, so the clock needs an
  // offset of +14:30 to show 17:30:00.
  time.acceptSystemSet(false);
  time.setLocal(1996, 2, 14, 3, 0, 0);
  clock.enableSystemSync(5.5);
  clock.setTime("17:30:00");
  ASSERT_EQ(time.systemSetRequests().size(), 1u);
  // The hour offset may be fractional: 17:30 less 5.5 hours is 12:00 UTC.
  EXPECT_EQ(time.systemSetRequests()[0], civilMicros(1996, 2, 14, 12, 0, 0));
  EXPECT_EQ(clock.timeText(), "17:30:00");
  EXPECT_EQ(clock.dateText(), "02-14-1996");
}

}  // namespace
}  // namespace fixlog
