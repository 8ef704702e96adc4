/*
 * Moves a simulated vehicle one fixed time step at a time and converts between UTC fields and
 * epoch milliseconds. Each advance updates the stored fix in place, so position and clock build on
 * the previous step, while course, altitude and satellite figures are computed afresh from the
 * step count. The run is therefore repeatable from its constructor arguments.
 */
#include "track.h"

#include <cmath>

namespace fixlog::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111'320.0;
constexpr double kMetresPerSecond = 5.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969, day
  // 306, giving 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

int64_t utcMillis(int year, int month, int day, int hour, int minute, int second) {
  return ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60'000 +
         int64_t{second} * 1000;
}

UtcTime utcTimeOf(int64_t millis) {
  int64_t days = millis / 86'400'000;
  int64_t ms = millis % 86'400'000;
  // Division truncates toward zero, so times before 1970 borrow a day: -1 ms becomes day -1 with
  // 86399999 ms left, 23:59:59.99 on 1969-12-31.
  if (ms < 0) {
    ms += 86'400'000;
    --days;
  }
  UtcTime t{};
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.centiseconds = static_cast<int>(ms % 1000 / 10);
  return t;
}

Track::Track(double latitude, double longitude, int64_t startUtcMillis, double stepSeconds)
    : fix_{latitude, longitude, 0, 45, 40, 9, 0.9, startUtcMillis}, stepSeconds_(stepSeconds) {
  // 5 m/s is about 9.72 knots; advance leaves this value alone.
  fix_.speedKnots = kMetresPerSecond * 3600 / 1852;
}

void Track::advance() {
  ++steps_;
  const double t = steps_ * stepSeconds_;
  const double course = 45 + 60 * std::sin(t / 240);
  const double distance = kMetresPerSecond * stepSeconds_;
  const double rad = course * kPi / 180;
  fix_.latitude += distance * std::cos(rad) / kMetresPerDegree;
  // A degree of longitude shrinks with the cosine of latitude: at 60 degrees the same eastward
  // distance covers twice as many degrees.
  fix_.longitude +=
      distance * std::sin(rad) / (kMetresPerDegree * std::cos(fix_.latitude * kPi / 180));
  if (fix_.latitude > 89.9) fix_.latitude = 89.9;
  if (fix_.latitude < -89.9) fix_.latitude = -89.9;
  if (fix_.longitude >= 180) fix_.longitude -= 360;
  if (fix_.longitude < -180) fix_.longitude += 360;
  // The course swings between -15 and 105 degrees; adding 360 first turns -15 into 345.
  fix_.courseDegrees = std::fmod(course + 360, 360);
  fix_.altitudeMetres = 40 + 5 * std::sin(t / 90);
  fix_.satellites = 8 + static_cast<int>(steps_ / 30 % 4);
  fix_.hdop = 0.8 + 0.1 * static_cast<double>(steps_ % 5);
  fix_.utcMillis += static_cast<int64_t>(std::llround(stepSeconds_ * 1000));
}

}  // namespace fixlog::sim
