/*
 * Turns one Fix into the checksummed text sentences of an epoch. The time, latitude and longitude
 * fields are formatted once and shared, so the sentences that carry them agree digit for digit.
 * Each body is completed before withChecksum frames it, since the checksum covers every byte of
 * the body. Nothing but a constant satellite table outlives a call, and the returned strings carry
 * no line ending.
 */
#include "sentences.h"

#include <cmath>
#include <cstdio>

namespace fixlog::sim {
namespace {

std::string format(const char* pattern, auto... values) {
  char buffer[160];
  int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
  return std::string(buffer, n < 0 ? 0 : static_cast<size_t>(n));
}

// Degrees as whole degrees and minutes to `decimals` decimals, carrying a
// rounded 60 minutes into the degrees.
std::string degreesMinutes(double degrees, int degreeDigits, int decimals) {
  const long perMinute = std::lround(std::pow(10, decimals));
  // Rounding to a whole count of the smallest printed unit comes before the split, so the minutes
  // can't print as 60. With 3 decimals, 59.999999 degrees is 3599999.94 units, rounds to 3600000
  // and gives "6000.000". The sign is dropped here; callers express it as the hemisphere letter.
  const long units = std::lround(std::fabs(degrees) * 60 * static_cast<double>(perMinute));
  const long whole = units / (60 * perMinute);
  const double minutes = static_cast<double>(units % (60 * perMinute)) / perMinute;
  return format("%0*ld%0*.*f", degreeDigits, whole, decimals + 3, decimals, minutes);
}

std::string timeField(const UtcTime& t) {
  return format("%02d%02d%02d.%02d", t.hour, t.minute, t.second, t.centiseconds);
}

struct Satellite {
  int prn, elevation, azimuth, snr;
};

constexpr Satellite kSky[] = {{2, 63, 102, 44},  {5, 41, 287, 41},  {7, 22, 51, 35},
                              {9, 12, 330, 29},  {13, 78, 190, 46}, {15, 35, 140, 40},
                              {18, 8, 250, 22},  {21, 55, 20, 43},  {24, 17, 95, 31},
                              {27, 30, 310, 37}, {29, 47, 215, 42}};

}  // namespace

std::string withChecksum(std::string_view body) {
  unsigned sum = 0;
  // The cast keeps a byte above 0x7F from sign-extending, so the sum stays within two hex digits.
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + std::string(body) + format("*%02X", sum);
}

std::string latitudeField(double degrees, int decimals) {
  return degreesMinutes(degrees, 2, decimals) + (degrees < 0 ? ",S" : ",N");
}

std::string longitudeField(double degrees, int decimals) {
  return degreesMinutes(degrees, 3, decimals) + (degrees < 0 ? ",W" : ",E");
}

// A cold epoch returns early with fixed empty-field bodies and ignores the fix, the quality and
// the gst option.
std::vector<std::string> epochSentences(const Fix& fix, const EpochOptions& o) {
  const std::string& tk = o.talker;
  const UtcTime t = utcTimeOf(fix.utcMillis);
  std::vector<std::string> out;
  if (o.cold) {
    out.push_back(withChecksum(tk + "GGA,,,,,,0,00,99.99,,,,,,"));
    if (o.gll) out.push_back(withChecksum(tk + "GLL,,,,,,V,N"));
    out.push_back(withChecksum(tk + "RMC,,V,,,,,,,,,,N"));
    out.push_back(withChecksum(tk + "GSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99"));
    if (o.satellitesInView) out.push_back(withChecksum(tk + "GSV,1,1,00"));
    if (o.zda) out.push_back(withChecksum(tk + "ZDA,,,,,,"));
    return out;
  }

  const std::string time = timeField(t);
  const std::string lat = latitudeField(fix.latitude, o.minuteDecimals);
  const std::string lon = longitudeField(fix.longitude, o.minuteDecimals);
  const bool corrected = o.fixQuality == 2 || o.fixQuality == 4 || o.fixQuality == 5;
  // Both endings fill the last two fields: "1.5,0123" when corrected, or a lone comma that leaves
  // them empty, so the field count stays the same.
  out.push_back(withChecksum(tk + "GGA," + time + "," + lat + "," + lon +
                             format(",%d,%02d,%.1f,%.1f,M,-17.0,M,%s", o.fixQuality, fix.satellites,
                                    fix.hdop, fix.altitudeMetres, corrected ? "1.5,0123" : ",")));
  if (o.gll)
    out.push_back(
        withChecksum(tk + "GLL," + lat + "," + lon + "," + time + (corrected ? ",A,D" : ",A,A")));
  out.push_back(withChecksum(tk + "RMC," + time + ",A," + lat + "," + lon +
                             format(",%.1f,%.1f,%02d%02d%02d,,,A", fix.speedKnots,
                                    fix.courseDegrees, t.day, t.month, t.year % 100)));
  std::string gsa = tk + "GSA,A,3";
  // Twelve satellite slots are written whatever the count, so the three dilution values keep their
  // positions. The modulo keeps the index inside the 11-entry table; a twelfth satellite would
  // repeat the first.
  for (int i = 0; i < 12; ++i) {
    gsa += i < fix.satellites ? format(",%02d", kSky[i % 11].prn) : std::string(",");
  }
  gsa += format(",%.1f,%.1f,%.1f", fix.hdop + 0.6, fix.hdop, 1.2);
  out.push_back(withChecksum(gsa));
  if (o.gst) {
    // One-sigma errors in metres: latitude, longitude, altitude.
    const double sigma = o.fixQuality == 4   ? 0.012
                         : o.fixQuality == 5 ? 0.25
                         : o.fixQuality == 2 ? 0.8
                                             : 2.5;
    // Every error scales from sigma: at quality 2, sigma 0.8 gives 0.960 and 0.640 for the ellipse
    // axes and 0.800, 0.600 and 1.600 for the last three fields.
    out.push_back(withChecksum(tk + "GST," + time +
                               format(",%.3f,%.3f,%.3f,45.0,%.3f,%.3f,%.3f", sigma * 1.4,
                                      sigma * 1.2, sigma * 0.8, sigma, sigma * 0.75, sigma * 2)));
  }
  if (o.satellitesInView) {
    // This count and the three messages follow the size of kSky and must change with it. At four
    // satellites each, the messages hold 4, 4 and 3.
    const int inView = 11;
    for (int message = 0; message < 3; ++message) {
      std::string gsv = tk + format("GSV,3,%d,%02d", message + 1, inView);
      for (int i = message * 4; i < message * 4 + 4 && i < inView; ++i) {
        const Satellite& s = kSky[i];
        gsv += format(",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, s.snr);
      }
      out.push_back(withChecksum(gsv));
    }
  }
  if (o.zda) {
    out.push_back(
        withChecksum(tk + "ZDA," + time + format(",%02d,%02d,%04d,00,00", t.day, t.month, t.year)));
  }
  return out;
}

}  // namespace fixlog::sim
