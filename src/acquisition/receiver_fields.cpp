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

bool sixDigits(std::string_view text) {
  return text.size() == 6 && allDigits(text);
}

// GGA's fix quality as GLL's mode letter: 0 none, 1 autonomous, 2
// differential, 3 precise, 4 RTK fixed, 5 RTK float, 6 estimated, 7 manual, 8
// simulated.
std::string_view modeOfQuality(std::string_view quality) {
  static constexpr std::string_view kModes[] = {"N", "A", "D", "P", "R", "F", "E", "M", "S"};
  if (quality.size() != 1 || quality[0] < '0' || quality[0] > '8') return {};
  return kModes[quality[0] - '0'];
}

// GNS gives a mode letter a constellation: the first that is not N (none
// when every one is).
std::string_view modeOfGns(std::string_view modes) {
  const size_t at = modes.find_first_not_of('N');
  return at == std::string_view::npos ? std::string_view{} : modes.substr(at, 1);
}

std::string gllForm(std::string_view lat, std::string_view ns, std::string_view lon,
                    std::string_view ew, std::string_view time, bool fix, std::string_view mode) {
  std::string body;
  for (std::string_view item : {lat, ns, lon, ew, time}) {
    body += item;
    body += ',';
  }
  body += fix ? "A," : "V,";
  body += mode;
  return body;
}

}  // namespace

std::string gllFormBody(std::string_view type, std::string_view body) {
  const std::vector<std::string_view> f = fieldsOf(body);
  if (type == "GGA") {
    // GGA: UTC time, latitude, N/S, longitude, E/W, quality, satellites, ...
    const std::string_view quality = fieldAt(f, 5);
    const std::string_view mode = modeOfQuality(quality);
    return gllForm(fieldAt(f, 1), fieldAt(f, 2), fieldAt(f, 3), fieldAt(f, 4), fieldAt(f, 0),
                   !mode.empty() && mode != "N", mode);
  }
  if (type == "RMC") {
    // RMC: UTC time, status, latitude, N/S, longitude, E/W, speed, course,
    // date, variation, its letter, mode (NMEA 2.3 on), navigational status.
    return gllForm(fieldAt(f, 2), fieldAt(f, 3), fieldAt(f, 4), fieldAt(f, 5), fieldAt(f, 0),
                   fieldAt(f, 1) == "A", fieldAt(f, 11));
  }
  if (type == "GNS") {
    // GNS: UTC time, latitude, N/S, longitude, E/W, a mode letter a constellation, ...
    const std::string_view mode = modeOfGns(fieldAt(f, 5));
    return gllForm(fieldAt(f, 1), fieldAt(f, 2), fieldAt(f, 3), fieldAt(f, 4), fieldAt(f, 0),
                   !mode.empty(), mode);
  }
  return std::string(body);
}

std::string zdaBodyFromRmc(std::string_view rmcBody) {
  const std::vector<std::string_view> f = fieldsOf(rmcBody);
  std::string body(fieldAt(f, 0));
  const std::string_view date = fieldAt(f, 8);
  if (sixDigits(date)) {
    const int yy = twoDigits(date, 4);
    body += ",";
    body += date.substr(0, 2);
    body += ",";
    body += date.substr(2, 2);
    body += yy >= 80 ? ",19" : ",20";
    body += date.substr(4, 2);
    body += ",,";
  } else {
    body += ",,,,,";
  }
  return body;
}

std::string utcTimeField(std::string_view type, std::string_view body) {
  if (type == "GLL") return std::string(fieldAt(fieldsOf(body), 4));
  if (type == "GGA" || type == "RMC" || type == "GNS" || type == "ZDA") {
    return std::string(fieldAt(fieldsOf(body), 0));
  }
  return {};
}

std::string zdaBodyFromFix(std::string_view gllBody) {
  return std::string(fieldAt(fieldsOf(gllBody), 4)) + ",,,,,";
}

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
