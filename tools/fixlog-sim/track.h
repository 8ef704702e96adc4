#pragma once

#include <cstdint>

namespace fixlog::sim {

// Civil date and time of day in UTC.
struct UtcTime {
  int year, month, day;
  int hour, minute, second, centiseconds;
};

// Milliseconds since 1970-01-01 00:00 UTC for a date and time of day.
int64_t utcMillis(int year, int month, int day, int hour, int minute, int second);
UtcTime utcTimeOf(int64_t millis);

// One epoch of the receiver: where it is, how it moves, what it sees.
struct Fix {
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
  double speedKnots;
  double courseDegrees;
  double altitudeMetres;
  int satellites;
  double hdop;
  int64_t utcMillis;
};

// A synthetic vehicle: about 5 m/s on a course that swings slowly, so
// consecutive fixes differ in every digit that matters.
class Track {
 public:
  Track(double latitude, double longitude, int64_t startUtcMillis, double stepSeconds);
  const Fix& current() const { return fix_; }
  void advance();

 private:
  Fix fix_;
  double stepSeconds_;
  long steps_ = 0;
};

}  // namespace fixlog::sim
