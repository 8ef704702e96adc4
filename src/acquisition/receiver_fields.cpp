#include "acquisition/receiver_fields.h"

#include <vector>

namespace fixlog {
namespace {

// The comma-separated fields of a body, the checksum cut off.
std::vector<std::string_view> fieldsOf(std::string_view body) {
  body = body.substr(0, body.find('*'));
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t comma = body.find(',');
    fields.push_back(body.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    body.remove_prefix(comma + 1);
  }
}

std::string_view fieldAt(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string_view{};
}

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int twoDigits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// hhmmss, optionally a point and decimals, each part in range.
bool isTimeOfDay(std::string_view text) {
  if (text.size() < 6 || !allDigits(text.substr(0, 6))) return false;
  if (text.size() > 6 && (text[6] != '.' || (text.size() > 7 && !allDigits(text.substr(7))))) {
    return false;
  }
  return twoDigits(text, 0) <= 23 && twoDigits(text, 2) <= 59 && twoDigits(text, 4) <= 59;
}

bool inRange(std::string_view text, int low, int high) {
  if (!allDigits(text) || text.size() > 2) return false;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value >= low && value <= high;
}

// ddmm.mmm or dddmm.mmm: digits, a point and decimals optional, minutes (the
// two digits before the point and the decimals) below 60 and the whole within
// `maxDegrees`.
bool isCoordinate(std::string_view text, double maxDegrees) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (whole.size() < 2 || !allDigits(whole)) return false;
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (!decimals.empty() && !allDigits(decimals)) return false;
  double degrees = 0;
  for (char c : whole.substr(0, whole.size() - 2)) degrees = degrees * 10 + (c - '0');
  double minutes = twoDigits(whole, whole.size() - 2);
  double scale = 0.1;
  for (char c : decimals) {
    minutes += (c - '0') * scale;
    scale /= 10;
  }
  return minutes < 60 && degrees + minutes / 60 <= maxDegrees;
}

}  // namespace

bool isFix(std::string_view gllBody) {
  // GLL: latitude, N/S, longitude, E/W, UTC time, status, mode (NMEA 2.3 on).
  const std::vector<std::string_view> f = fieldsOf(gllBody);
  const std::string_view ns = fieldAt(f, 1), ew = fieldAt(f, 3);
  if (fieldAt(f, 5) != "A" || fieldAt(f, 6) == "N") return false;
  if ((ns != "N" && ns != "S") || (ew != "E" && ew != "W")) return false;
  return isCoordinate(fieldAt(f, 0), 90) && isCoordinate(fieldAt(f, 2), 180);
}

std::string fixTimeOfDay(std::string_view gllBody) {
  const std::string_view time = fieldAt(fieldsOf(gllBody), 4);
  return isTimeOfDay(time) ? std::string(time.substr(0, 6)) : std::string();
}

bool holdsTimeAndDate(std::string_view zdaBody) {
  // ZDA: UTC time, day, month, year, zone hours, zone minutes.
  const std::vector<std::string_view> f = fieldsOf(zdaBody);
  return isTimeOfDay(fieldAt(f, 0)) && inRange(fieldAt(f, 1), 1, 31) &&
         inRange(fieldAt(f, 2), 1, 12) && allDigits(fieldAt(f, 3));
}

}  // namespace fixlog
