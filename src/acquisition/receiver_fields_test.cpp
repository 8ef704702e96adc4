/*
 * Checks the rules that tell a usable fix, time or date from the empty and malformed fields a
 * receiver can send, and the rewriting of other sentences into GLL's and ZDA's forms. Bodies are
 * given without their address, some with a checksum, which the readers cut off before splitting
 * fields. Most tests run a table of bodies through one function; the position test goes further
 * and feeds the converted body to isFix, so both steps must agree.
 */
#include "acquisition/receiver_fields.h"

#include <gtest/gtest.h>

namespace fixlog {
namespace {

// Digits before the point are split from the right: the last two are minutes, the rest degrees, so
// 4823.517 is 48 degrees and 23.517 minutes. A missing mode field reads as empty, which is not N,
// and so passes.
TEST(ReceiverFields, WhichGllBodiesAreFixes) {
  struct Case {
    const char* body;
    bool fix;
  };
  // The limits themselves are fixes: 9000.000 and 18000.000 pass, while 9000.001 is 90 degrees and
  // 0.001 minutes and fails. Those two limit rows also have an empty time, which isFix does not
  // read. 4.517 fails because one digit before the point cannot hold the minutes.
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
  // The body is printed with a failure, since the line number is the same for every row; EXPECT
  // lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(isFix(c.body), c.fix) << c.body;
}

// The whole time field is checked although only its first six characters are returned, so
// 184503.0x gives nothing while 184503.00 gives 184503. The status is not read here; that is left
// to isFix.
TEST(ReceiverFields, TheFixesOwnTimeOfDay) {
  struct Case {
    const char* body;
    const char* time;
  };
  // With W*1C the cut checksum leaves four fields, and the missing fifth reads as empty.
  // 184503.5*1C shows the opposite case, a time that is itself the last field.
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

// Time, day, month and year must all be there; the zone fields are not read. Day and month are
// held to 1 to 31 and 1 to 12 separately, and the year only has to be digits.
TEST(ReceiverFields, WhichTimeBodiesHoldATimeAndADate) {
  struct Case {
    const char* body;
    bool usable;
  };
  // An empty body still splits into one empty field, so it fails on its time like any other.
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
  // The second field of a row is the expected answer, and the body is printed to tell which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(holdsTimeAndDate(c.body), c.usable) << c.body;
}

// The date is field 8, counted from 0, as ddmmyy: 211295 gives 21, 12 and 1995. With or without a
// date the result has five commas, so a reader of ZDA finds its fields in the same places.
TEST(ReceiverFields, RmcBodyBecomesTheZdaBodyOfTheSameInstant) {
  // 80 is the first year taken as 19yy, so 010180 becomes 1980 and 311279 becomes 2079. The four
  // digits of 2112 are not a date, but the time before them is kept.
  const struct {
    const char* rmc;
    const char* zda;
  } cases[] = {
      {"184503.00,A,4823.517,N,12327.864,W,0.4,93.1,211295,,,A*6B", "184503.00,21,12,1995,,"},
      {"000001,A,,,,,,,010124,,", "000001,01,01,2024,,"},
      {"120000.000,A,,,,,,,311279", "120000.000,31,12,2079,,"},  // only 80-99 are 19yy
      {"120000.000,A,,,,,,,010180*00", "120000.000,01,01,1980,,"},
      // Before a fix: no time, no date; the time record refuses it as it does
      // the empty ZDA of a receiver that has not found the time.
      {",V,,,,,,,,,,N*53", ",,,,,"},
      {"", ",,,,,"},
      {"184503.00,A,,,,,,,2112", "184503.00,,,,,"},
  };
  for (const auto& c : cases) EXPECT_EQ(zdaBodyFromRmc(c.rmc), c.zda) << c.rmc;
}

// Each position sentence in GLL's form, and whether that form is a fix: the
// sentence's own validity (GGA quality, RMC status, GNS modes) decides.
TEST(ReceiverFields, PositionSentencesInGllFormAndTheirValidity) {
  // `gllForm` is the exact converted text and `fix` is what isFix must say of it. They are
  // separate because a sentence can convert with status A and still be refused.
  struct Case {
    const char* type;
    const char* body;
    const char* gllForm;
    bool fix;
  };
  // RMC with status A and mode N is such a row: its form ends in A,N and isFix refuses it for the
  // N. GGA quality 9 lies outside the known 0 to 8, so the mode is empty and the status V. GNS
  // takes the first letter that is not N, R from NRF. Only GLL keeps its checksum, as its body is
  // returned untouched.
  const Case cases[] = {
      {"GGA", "184503.00,4823.51723,N,12327.86412,W,1,08,1.0,12.0,M,-17.0,M,,*47",
       "4823.51723,N,12327.86412,W,184503.00,A,A", true},
      {"GGA", "184503.00,4823.517,N,12327.864,W,2,08,1.0,12.0,M,,M,,",
       "4823.517,N,12327.864,W,184503.00,A,D", true},
      {"GGA", "184503.00,4823.517,S,12327.864,E,4,12,0.6,12.0,M,,M,1.0,0001*00",
       "4823.517,S,12327.864,E,184503.00,A,R", true},
      {"GGA", "184503.00,4823.517,N,12327.864,W,6,00,,,M,,M,,",
       "4823.517,N,12327.864,W,184503.00,A,E",
       true},  // dead reckoning is a fix, as an estimated GLL is
      {"GGA", "184503.00,4823.517,N,12327.864,W,0,00,,,M,,M,,*66",
       "4823.517,N,12327.864,W,184503.00,V,N", false},  // quality 0: no fix
      {"GGA", "184503.00,,,,,0,00,99.99,,,,,,*66", ",,,,184503.00,V,N", false},
      {"GGA", ",,,,,,,,,,,,,*56", ",,,,,V,", false},
      {"GGA", "184503.00,4823.517,N,12327.864,W,9,08,1.0,,,,,,",
       "4823.517,N,12327.864,W,184503.00,V,", false},  // no such quality
      {"RMC", "184503.00,A,4823.517,N,12327.864,W,0.4,93.1,211295,,,A*6B",
       "4823.517,N,12327.864,W,184503.00,A,A", true},
      {"RMC", "184503.00,A,4823.517,N,12327.864,W,0.4,93.1,211295,,",
       "4823.517,N,12327.864,W,184503.00,A,", true},  // before NMEA 2.3: no mode letter
      {"RMC", "184503.00,A,4823.517,N,12327.864,W,0.0,,211295,,,D,V*00",
       "4823.517,N,12327.864,W,184503.00,A,D", true},  // 4.1's navigational status V is no matter
      {"RMC", "184503.00,V,4823.517,N,12327.864,W,0.4,93.1,211295,,,N*6B",
       "4823.517,N,12327.864,W,184503.00,V,N", false},  // status V
      {"RMC", "184503.00,A,4823.517,N,12327.864,W,,,211295,,,N",
       "4823.517,N,12327.864,W,184503.00,A,N", false},  // mode N
      {"RMC", ",V,,,,,,,,,,N*53", ",,,,,V,N", false},
      {"GNS", "184503.00,4823.517,N,12327.864,W,AAN,14,0.9,12.0,-17.0,,,V*00",
       "4823.517,N,12327.864,W,184503.00,A,A", true},
      {"GNS", "184503.00,4823.517,N,12327.864,W,NRF,14,0.9,12.0,-17.0,,",
       "4823.517,N,12327.864,W,184503.00,A,R", true},
      {"GNS", "184503.00,4823.517,N,12327.864,W,NNN,00,,,,,", "4823.517,N,12327.864,W,184503.00,V,",
       false},  // every constellation N
      {"GNS", "184503.00,4823.517,N,12327.864,W,,00,,,,,", "4823.517,N,12327.864,W,184503.00,V,",
       false},  // no mode at all
      {"GNS", ",,,,,NN,00,,,,,*00", ",,,,,V,", false},
      {"GLL", "4823.517,N,12327.864,W,184503.00,A,A*6B", "4823.517,N,12327.864,W,184503.00,A,A*6B",
       true},
  };
  for (const Case& c : cases) {
    const std::string form = gllFormBody(c.type, c.body);
    EXPECT_EQ(form, c.gllForm) << c.type << " " << c.body;
    // Judges the text the conversion produced, not the expected one, so this is the path a real
    // sentence takes.
    EXPECT_EQ(isFix(form), c.fix) << c.type << " " << c.body;
  }
}

// The date fields stay empty rather than guessed, so holdsTimeAndDate refuses such a body.
TEST(ReceiverFields, TheTimeOfAFixWithoutADate) {
  EXPECT_EQ(zdaBodyFromFix("4823.517,N,12327.864,W,184503.00,A,A"), "184503.00,,,,,");
  // A fix without a time still gives all five commas.
  EXPECT_EQ(zdaBodyFromFix(",,,,,V,N"), ",,,,,");
  // GLL has its time in field 4, the other types read here in field 0, so the type must match the
  // body.
  EXPECT_EQ(utcTimeField("GLL", "4823.517,N,12327.864,W,184503.00,A,A*6B"), "184503.00");
  EXPECT_EQ(utcTimeField("GGA", "184503.00,4823.517,N"), "184503.00");
  // The checksum is cut even when the time is the only field.
  EXPECT_EQ(utcTimeField("ZDA", "184503*7E"), "184503");
  // GSV is not among the types with a time field here, so its first field, 3, must not be returned
  // as one.
  EXPECT_EQ(utcTimeField("GSV", "3,1,12"), "");
}

}  // namespace
}  // namespace fixlog
