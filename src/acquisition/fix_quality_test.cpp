/*
 * Tests how fix quality is kept by epoch and turned into text, with literal sentences in place of
 * a receiver. The tracking tests feed whole lines to trackQualitySentence, which fills a local
 * FixQualityState; serialOf then turns a time field into a serial, and fixOfEpoch turns that
 * serial into pointers to the epoch's values. The order of the lines is part of the input, since a
 * changed time starts the next epoch. The parsing and gate tests need no such state and call their
 * functions on literal values.
 */
#include "acquisition/fix_quality.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

TEST(FixQuality, ExactDegreesKeepEveryDigitSent) {
  const struct {
    const char* field;
    const char* hemisphere;
    const char* degrees;
  } cases[] = {
      // 7.038 / 60 = 0.1173 exactly: nine decimals at least.
      {"4807.038", "N", "48.117300000"},
      {"01131.000", "E", "11.516666667"},
      // Five decimals of minutes: nine of degrees, exact here.
      {"12327.86412", "W", "-123.464402000"},
      // Seven decimals: eleven of degrees, the last rounded half up.
      {"4823.5171234", "S", "-48.39195205667"},
      {"17959.9999999", "E", "179.99999999833"},
      {"0000.000", "S", "0.000000000"},
      {"0512.25", "S", "-5.204166667"},
      {"4807", "N", "48.116666667"},
  };
  for (const auto& c : cases) {
    // Compared as text, not as numbers, so the count of decimals, the dropped leading zeros (01131
    // gives 11) and the missing minus on a southern zero are checked too.
    EXPECT_EQ(exactDegrees(c.field, c.hemisphere), c.degrees) << c.field << c.hemisphere;
  }
}

TEST(FixQuality, FieldsThatAreNoCoordinateGiveNothing) {
  // The fields fail in different ways: empty, too few or too many digits ahead of the point, a
  // letter in either part, a second point, and sixteen decimals.
  for (const char* field :
       {"", "48.07", "48a7.038", "4807.0x8", "4807.038.1", "1234567.0", "4807.0123456789012345"}) {
    EXPECT_EQ(exactDegrees(field, "N"), "") << field;
  }
  // The field is one the test above accepts, so only the letter can empty the result; a lower-case
  // n is refused, not folded to N.
  for (const char* letter : {"", "n", "X", "NN"}) {
    EXPECT_EQ(exactDegrees("4807.038", letter), "") << letter;
  }
}

TEST(FixQuality, EpochKeys) {
  EXPECT_EQ(epochKey("123519"), "123519");
  EXPECT_EQ(epochKey("123519.00"), "123519");
  EXPECT_EQ(epochKey("123519.50"), "123519.5");
  // Only zeros at the end go: the one before the 5 carries value, and without it .05 would share a
  // key with .5.
  EXPECT_EQ(epochKey("123519.05"), "123519.05");
  for (const char* none : {"", "1235", "12a519", "1235190"}) EXPECT_EQ(epochKey(none), "") << none;
}

// A burst of one epoch, then the next epoch's GGA: a record of the first
// epoch sees only the first epoch's values, whatever came after.
TEST(FixQuality, ValuesAreFoundByTheirOwnEpoch) {
  FixQualityState q;
  // GSA has no time field, so it belongs to whatever epoch the lines before it started and must
  // follow the GGA here. The *00 endings are not worked out, so the tests need a tracker that
  // leaves the checksum alone.
  for (const char* line : {
           "$GPGGA,184500.00,4823.51712,N,12327.86412,W,4,14,0.7,12.3,M,-17.0,M,1.5,0123*00",
           "$GPGLL,4823.51712,N,12327.86412,W,184500.00,A,D*00",
           "$GPGSA,A,3,02,05,07,,,,,,,,,,1.3,0.7,1.1*00",
           "$GPGST,184500.00,0.5,0.02,0.01,45,0.010,0.007,0.020*00",
       }) {
    trackQualitySentence(q, line);
  }
  // The serial is taken before the next GGA arrives; after that the same time field gives 0, and
  // only the saved serial still leads to these values.
  const uint64_t firstEpoch = serialOf(q, "184500.00");
  ASSERT_NE(firstEpoch, 0u);
  trackQualitySentence(
      q, "$GPGGA,184501.00,4823.51800,N,12327.86400,W,5,13,1.2,12.5,M,-17.0,M,2.5,0123*00");
  EXPECT_EQ(serialOf(q, "184500.00"), 0u);  // no longer the epoch in progress
  const EpochFix first = fixOfEpoch(q, firstEpoch);
  // ASSERT ends the test on a null pointer, where EXPECT would go on to dereference it below.
  ASSERT_NE(first.gga, nullptr);
  ASSERT_NE(first.gsa, nullptr);
  ASSERT_NE(first.gst, nullptr);
  EXPECT_EQ(first.gga->quality, "4");
  EXPECT_EQ(first.gga->satellites, "14");
  EXPECT_EQ(first.gga->altitude, "12.3");
  EXPECT_EQ(first.gga->geoidSeparation, "-17.0");
  EXPECT_EQ(first.gga->correctionAge, "1.5");
  EXPECT_EQ(first.gga->station, "0123");
  EXPECT_EQ(first.gsa->fixMode, "3");
  EXPECT_EQ(first.gsa->pdop, "1.3");
  EXPECT_EQ(first.gsa->vdop, "1.1");
  EXPECT_EQ(first.gst->sigmaLatitude, "0.010");
  EXPECT_EQ(first.gst->sigmaAltitude, "0.020");

  const EpochFix second = fixOfEpoch(q, serialOf(q, "184501"));
  ASSERT_NE(second.gga, nullptr);
  EXPECT_EQ(second.gga->quality, "5");
  EXPECT_EQ(second.gsa, nullptr);  // its GSA has not come yet: never the older one
  EXPECT_EQ(second.gst, nullptr);
  // A time that was not heard and an empty one both give serial 0, which must find no values even
  // though the state holds two epochs.
  EXPECT_EQ(fixOfEpoch(q, serialOf(q, "184459")).gga, nullptr);
  EXPECT_EQ(fixOfEpoch(q, serialOf(q, "")).gga, nullptr);
}

// Times name one instant to the coarser precision of the two.
TEST(FixQuality, EpochsMatchAtTheCoarserPrecision) {
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"123519.303", "123519.30", true},
      {"123519.30", "123519.31", false},
      {"123519", "123519.5", true},
      {"123519.00", "123519", true},
      {"123519.5", "123520.5", false},
      {"123519.25", "123519.2", true},
      {"", "123519", false},
      {"12a519", "12a519", false},
  };
  // Extra digits are cut, not rounded: 123519.25 matches 123519.2, though rounding half up would
  // make it .3. Equal texts are not enough either, as 12a519 against itself is false.
  for (const auto& c : cases) EXPECT_EQ(sameEpoch(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A GLL at hhmmss.303 and a GGA at hhmmss.30 are one epoch (Magellan); a time
// label that comes back later is a new epoch, which takes nothing of the old
// one's (receivers that repeat labels).
TEST(FixQuality, AnEpochIsTheRunSinceTheLastTimeChange) {
  FixQualityState q;
  trackQualitySentence(q, "$GPGGA,184500.30,4823.5,N,12327.8,W,4,14,0.7,12.3,M,-17.0,M,,*00");
  trackQualitySentence(q, "$GPGLL,4823.5,N,12327.8,W,184500.303,A,A*00");
  const uint64_t magellan = serialOf(q, "184500.303");
  ASSERT_NE(fixOfEpoch(q, magellan).gga, nullptr);
  EXPECT_EQ(fixOfEpoch(q, magellan).gga->quality, "4");

  trackQualitySentence(q, "$GPGLL,4823.5,N,12327.8,W,184501.00,A,A*00");
  trackQualitySentence(q, "$GPGLL,4823.5,N,12327.8,W,184500.30,A,A*00");  // the label again
  const uint64_t repeated = serialOf(q, "184500.30");
  EXPECT_NE(repeated, magellan);
  // A lookup by time label alone would find the first GGA here, with its quality 4, and credit it
  // to a GLL that came later.
  EXPECT_EQ(fixOfEpoch(q, repeated).gga, nullptr);
}

TEST(FixQuality, GllValues) {
  const GllValues v = gllValues("4823.51712,N,12327.86412,W,184500.00,A,D*4A");
  EXPECT_EQ(v.time, "184500.00");
  EXPECT_EQ(v.status, "A");
  EXPECT_EQ(v.mode, "D");
  EXPECT_EQ(v.latitude, "48.391952000");
  EXPECT_EQ(v.longitude, "-123.464402000");
  // The four fields of an old receiver: no time, no status.
  const GllValues old = gllValues("4823.517,N,12327.864,W*5C");
  EXPECT_EQ(old.time, "");
  EXPECT_EQ(old.status, "");
  // The letter arrives as W*5C; unless the checksum is cut off first, it is no hemisphere letter
  // and the longitude comes out empty.
  EXPECT_EQ(old.longitude, "-123.464400000");
}

TEST(FixQuality, ZdaStamp) {
  UtcStamp s = zdaStamp("184503.25,21,12,1995,00,00*7E");
  EXPECT_EQ(s.date, "1995-12-21");
  EXPECT_EQ(s.time, "18:45:03.25");
  s = zdaStamp("184503,,,,,");
  EXPECT_EQ(s.date, "");
  EXPECT_EQ(s.time, "18:45:03");
}

// A position's own time on the last time sentence's date, midnight either side.
TEST(FixQuality, FixStampTakesTheDateAcrossMidnight) {
  const struct {
    const char* epoch;
    UtcStamp known;
    const char* date;
    const char* time;
  } cases[] = {
      {"184500.2", {"1995-12-21", "18:44:59.00"}, "1995-12-21", "18:45:00.2"},
      {"000000.2", {"1995-12-31", "23:59:59.80"}, "1996-01-01", "00:00:00.2"},
      {"235959.8", {"2024-03-01", "00:00:01"}, "2024-02-29", "23:59:59.8"},
      {"120000", {"", ""}, "", "12:00:00"},
      {"184500.0C\n\x01", {"1995-12-21", "18:44:59"}, "1995-12-21", "18:45:00.0"},
      {"", {"1995-12-21", "18:44:59"}, "", ""},
  };
  // 00:00:00.2 against 23:59:59.80 lies almost 24 hours apart, so the date moves on, here into a
  // new year; 23:59:59.8 against 00:00:01 moves it back, from 1 March to 29 February in a leap
  // year. The fraction ends at the first byte that is no digit, so control bytes do not reach the
  // stamp.
  for (const auto& c : cases) {
    const UtcStamp stamp = fixStamp(c.epoch, c.known);
    EXPECT_EQ(stamp.date, c.date) << c.epoch;
    EXPECT_EQ(stamp.time, c.time) << c.epoch;
  }
}

TEST(FixQuality, TheGateSaysWhatItWaitsFor) {
  GgaValues gga{1, "5", "12", "1.2", "", "", "", ""};
  GsaValues gsa{1, "3", "", "2.0", ""};
  // A maxHdop of 0 sets no limit, and an HDOP equal to the limit passes. Levels do not follow the
  // quality digit: 5 (float) ranks below 4 (fixed), and 6 (dead reckoning) does not even meet GPS.
  const struct {
    FixLevel minFix;
    double maxHdop;
    const char* quality;
    bool withGsa;
    const char* unmet;
  } cases[] = {
      {FixLevel::rtkFixed, 2.0, "5", false, "Waiting for RTK fixed (now float, HDOP 1.2)"},
      {FixLevel::rtkFloat, 2.0, "5", false, ""},
      {FixLevel::rtkFloat, 0, "4", false, ""},
      {FixLevel::dgps, 0, "1", false, "Waiting for DGPS (now gps, HDOP 1.2)"},
      {FixLevel::gps, 0, "0", false, "Waiting for GPS (now no fix, HDOP 1.2)"},
      {FixLevel::gps, 0, "6", false, "Waiting for GPS (now dead reckoning, HDOP 1.2)"},
      {FixLevel::gps, 0, "2", false, ""},
      // GSA's HDOP is the one that counts when it came.
      {FixLevel::any, 1.5, "4", true, "Waiting for HDOP 1.5 or less (now fixed, HDOP 2.0)"},
      {FixLevel::rtkFixed, 1.0, "1", false,
       "Waiting for RTK fixed and HDOP 1.0 or less (now gps, HDOP 1.2)"},
      {FixLevel::any, 1.2, "1", false, ""},
  };
  for (const auto& c : cases) {
    gga.quality = c.quality;
    // EpochFix only points at gga and gsa, so both must outlive it. With GSA present its 2.0 fails
    // a limit of 1.5 that GGA's 1.2 would meet.
    const EpochFix fix{&gga, c.withGsa ? &gsa : nullptr, nullptr};
    EXPECT_EQ(unmetGate(fix, c.minFix, c.maxHdop), c.unmet) << c.quality << " " << c.maxHdop;
  }
  EXPECT_EQ(unmetGate({}, FixLevel::gps, 2.0), "Waiting for GPS and HDOP 2.0 or less (now no GGA)");
  // With no level and no limit asked for, even a missing GGA holds nothing back.
  EXPECT_EQ(unmetGate({}, FixLevel::any, 0), "");
}

TEST(FixQuality, CurrentFixLineFollowsTheNewestEpoch) {
  FixQualityState q;
  int colour = -1;
  EXPECT_EQ(currentFixText(q, colour), "");
  trackQualitySentence(q, "$GPGGA,184500.00,4823.5,N,12327.8,W,4,14,0.7,12.3,M,-17.0,M,,*00");
  trackQualitySentence(q, "$GPGST,184500.00,0.5,0.02,0.01,45,0.009,0.008,0.020*00");
  // The accuracy joins the latitude and longitude sigmas as the root of their squares: 0.009 and
  // 0.008 give 0.01204, shown as 0.012. The literal is split after \xF1 because the escape would
  // otherwise take the following 0 as another hex digit.
  EXPECT_EQ(currentFixText(q, colour),
            "RTK fixed  14 sats  HDOP 0.7  \xF1"
            "0.012 m");
  EXPECT_EQ(colour, 10);
  trackQualitySentence(q, "$GPGGA,184501.00,4823.5,N,12327.8,W,5,09,1.4,12.3,M,-17.0,M,,*00");
  // The new epoch has no GST yet, so the accuracy is left out instead of being carried over from
  // the last one; 09 satellites shows as 9.
  EXPECT_EQ(currentFixText(q, colour), "RTK float  9 sats  HDOP 1.4");
  EXPECT_EQ(colour, 14);
  // A GGA without a time must still replace the line, or the screen would go on showing the RTK
  // float fix after it was lost.
  trackQualitySentence(q, "$GPGGA,,,,,,0,00,,,,,,,*00");
  EXPECT_EQ(currentFixText(q, colour), "No fix  0 sats");
  EXPECT_EQ(colour, 12);
}

}  // namespace
}  // namespace fixlog
