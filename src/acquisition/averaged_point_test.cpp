/*
 * Pins the exact texts that meanOf and gllFieldsOf return, and the north spread in metres within a
 * tolerance.
 */
#include "acquisition/averaged_point.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

TEST(AveragedPoint, TheMeanKeepsEveryDigitAndTheSpreadInMetres) {
  // Past 48.39 the latitudes sum to 0.005920000, and a third of that is 0.00197333333, two
  // decimals more than the inputs have.
  const MeanPosition m = meanOf({"48.391950000", "48.391966667", "48.392003333"},
                                {"-123.464402000", "-123.464402000", "-123.464402000"});
  EXPECT_EQ(m.latitude, "48.39197333333");
  EXPECT_EQ(m.longitude, "-123.46440200000");
  // Squared deviations divided by n - 1 give 0.000027285 degrees, about 3.034 m.
  EXPECT_NEAR(m.sdNorthMetres, 3.0339, 1e-4);
  EXPECT_EQ(m.sdEastMetres, 0);
  // Around zero the signs cancel exactly.
  const MeanPosition z = meanOf({"-0.000000010", "0.000000010"}, {"0.5", "0.5"});
  EXPECT_EQ(z.latitude, "0.00000000000");
  EXPECT_EQ(z.longitude, "0.500");
}

TEST(AveragedPoint, DegreesBackToGllFields) {
  EXPECT_EQ(gllFieldsOf("48.39197333333", "-123.46440200000"), "4823.5184000,N,12327.8641200,W");
  EXPECT_EQ(gllFieldsOf("-5.204166667", "8.608333333"), "0512.2500000,S,00836.5000000,E");
  // Minutes that round up to 60 carry into the degrees.
  EXPECT_EQ(gllFieldsOf("0.99999999999", "0"), "0100.0000000,N,00000.0000000,E");
}

}  // namespace
}  // namespace fixlog
