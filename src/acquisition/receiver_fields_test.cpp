/*
 * Checks by table which position bodies count as a fix, which time of day they carry, and which
 * time bodies hold both a time and a date. The bodies are given as they stand after the sentence
 * address, some with a checksum. Many refused rows spoil a single field of a good body, so a
 * failure points at one rule. The functions keep no state, so the rows can stand in any order.
 */
#include "acquisition/receiver_fields.h"

#include <gtest/gtest.h>

namespace fixlog {
namespace {

TEST(ReceiverFields, WhichGllBodiesAreFixes) {
  struct Case {
    const char* body;
    bool fix;
  };
  // The limits are inclusive and apply to degrees plus minutes / 60: 9000.000 is exactly 90 and
  // passes, while 9000.001 is 90 + 0.001 / 60 and fails. An empty time does not matter here, as
  // isFix never reads that field. "4.517" fails because the two minute digits must stand before
  // the point.
  const Case cases[] = {
      {"4823.517,N,12327.864,W,184503.00,A,A*6B", true},
      {"4823.517,N,12327.864,W,184503.00,A", true},  // before mode letters
      {"4823.51723,S,12327.86412,E,184503.00,A,D", true},
      {"4823,N,12327,W,184503,A", true},  // whole minutes
      {"9000.000,N,18000.000,E,,A,A", true},
      {"0000.000,N,00000.000,W,,A,A", true},
      {"4823.517,N,12327.864,W,184503.00,V,A", false},  // marked invalid
      {"4823.517,N,12327.864,W,184503.00,A,N", false},  // mode: no fix
      {"4823.517,N,12327.864,W,184503.00,,A", false},
      {"4823.517,N,12327.864,W", false},  // no status at all
      {",,,,,V,N*64", false},             // a cold start
      {",N,12327.864,W,184503.00,A,A", false},
      {"4823.517,,12327.864,W,184503.00,A,A", false},
      {"4823.517,N,,W,184503.00,A,A", false},
      {"4823.517,N,12327.864,,184503.00,A,A", false},
      {"4823.517,n,12327.864,W,184503.00,A,A", false},  // a letter other than N or S
      {"4823.517,N,12327.864,X,184503.00,A,A", false},
      {"4860.000,N,12327.864,W,184503.00,A,A", false},  // 60 minutes
      {"4823.517,N,12360.500,W,184503.00,A,A", false},
      {"9000.001,N,12327.864,W,184503.00,A,A", false},  // beyond the pole
      {"36000.000,N,72000.000,E,184503.00,A,A", false},
      {"4823.517,N,18000.010,E,184503.00,A,A", false},
      {"48x3.517,N,12327.864,W,184503.00,A,A", false},
      {"4823.5-7,N,12327.864,W,184503.00,A,A", false},
      {"-4823.517,N,12327.864,W,184503.00,A,A", false},
      {"4.517,N,12327.864,W,184503.00,A,A", false},
  };
  // The streamed body names the row, since EXPECT_EQ carries on after a failure.
  for (const Case& c : cases) EXPECT_EQ(isFix(c.body), c.fix) << c.body;
}

TEST(ReceiverFields, TheFixesOwnTimeOfDay) {
  struct Case {
    const char* body;
    const char* time;
  };
  // The checksum is cut off before the fields are split, so "184503.5*1C" is read as "184503.5"
  // and gives its first six digits. A body with four fields has none at index 4, which reads as
  // empty. 236000 fails on its minutes and 235960 on its seconds, both 60.
  const Case cases[] = {
      {"4823.517,N,12327.864,W,184503.00,A,A*6B", "184503"},
      {"4823.517,N,12327.864,W,184503,A", "184503"},
      {"4823.517,N,12327.864,W,184503.5*1C", "184503"},
      {"4823.517,N,12327.864,W", ""},  // a GLL without its time
      {"4823.517,N,12327.864,W*1C", ""},
      {"4823.517,N,12327.864,W,,A,A", ""},
      {"4823.517,N,12327.864,W,18450,A,A", ""},
      {"4823.517,N,12327.864,W,240000.00,A,A", ""},
      {"4823.517,N,12327.864,W,236000.00,A,A", ""},
      {"4823.517,N,12327.864,W,235960.00,A,A", ""},
      {"4823.517,N,12327.864,W,1845O3.00,A,A", ""},
      {"4823.517,N,12327.864,W,184503:00,A,A", ""},
      {"4823.517,N,12327.864,W,184503.0x,A,A", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fixTimeOfDay(c.body), c.time) << c.body;
}

TEST(ReceiverFields, WhichTimeBodiesHoldATimeAndADate) {
  struct Case {
    const char* body;
    bool usable;
  };
  // Fields past the end read as empty, so a body may stop after the year but not before it. "00:"
  // fails as a time because it is shorter than six characters. The year need only be digits.
  const Case cases[] = {
      {"184503.00,21,12,1995,00,00*7E", true},
      {"000000,01,01,2026,,", true},
      {"235959.99,31,12,2026,00,00", true},
      {"184503.00,21,12,1995*7E", true},  // the zone fields left out
      {",,,,00,00", false},               // a cold start
      {",21,12,1995,00,00", false},
      {"184503.00,,,,,", false},
      {"240000.00,21,12,1995,00,00", false},
      {"186000.00,21,12,1995,00,00", false},
      {"235960.00,21,12,1995,00,00", false},  // a leap second
      {"18450,21,12,1995,00,00", false},
      {"184503.00,00,12,1995,00,00", false},
      {"184503.00,32,12,1995,00,00", false},
      {"184503.00,21,00,1995,00,00", false},
      {"184503.00,21,13,1995,00,00", false},
      {"184503.00,21,12,,00,00", false},
      {"184503.00,2x,12,1995,00,00", false},
      {"00:,,:00", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(holdsTimeAndDate(c.body), c.usable) << c.body;
}

}  // namespace
}  // namespace fixlog
