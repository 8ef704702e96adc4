#include "data_line.h"

#include <cmath>
#include <cstddef>

#include "platform/number_format.h"

namespace fixlog::exporter {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A latitude or longitude field as the masks write it: right-aligned digits
// with a point, or "%" and a wider form when the value did not fit.
struct Field {
  std::string_view text;
  int decimals = 0;
  bool tooWide = false;
};

std::optional<Field> scanField(std::string_view s, size_t& pos) {
  size_t p = pos;
  Field field;
  if (p < s.size() && s[p] == '%') {
    field.tooWide = true;
    ++p;
    if (p < s.size() && (s[p] == ' ' || s[p] == '-')) ++p;  // sign position of the wide forms
  } else {
    while (p < s.size() && s[p] == ' ') ++p;
  }
  const size_t integerStart = p;
  while (p < s.size() && isDigit(s[p])) ++p;
  if (p == integerStart || p >= s.size() || s[p] != '.') return std::nullopt;
  const size_t decimalStart = ++p;
  while (p < s.size() && isDigit(s[p])) ++p;
  field.decimals = static_cast<int>(p - decimalStart);
  if (field.decimals == 0) return std::nullopt;
  if (field.tooWide && p < s.size() && s[p] == 'E') {
    size_t e = p + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const size_t exponentStart = e;
    while (e < s.size() && isDigit(s[e])) ++e;
    if (e > exponentStart) p = e;
  }
  field.text = s.substr(pos, p - pos);
  pos = p;
  return field;
}

struct Group {
  bool south = false, west = false;
  Field latitude, longitude;
  std::string_view text;
};

// "[-]LATITUDE [-]LONGITUDE" and the blank after it (missing at the line's end).
std::optional<Group> scanGroup(std::string_view s, size_t& pos) {
  size_t p = pos;
  Group group;
  if (p < s.size() && s[p] == '-') group.south = true, ++p;
  auto latitude = scanField(s, p);
  if (!latitude || p >= s.size() || s[p] != ' ') return std::nullopt;
  ++p;
  if (p < s.size() && s[p] == '-') group.west = true, ++p;
  auto longitude = scanField(s, p);
  if (!longitude || (p < s.size() && s[p] != ' ')) return std::nullopt;
  group.latitude = *latitude;
  group.longitude = *longitude;
  group.text = s.substr(pos, p - pos);
  if (p < s.size()) ++p;
  pos = p;
  return group;
}

// Decimal degrees of a field: three decimals are degrees and minutes
// (ddmm.mmm), five are decimal degrees. Empty when out of range.
std::optional<double> degreesOf(const Field& field, double limit) {
  const double value = parseNumber(field.text);
  double degrees = value;
  if (field.decimals == 3) {
    const double whole = std::floor(value / 100);
    const double minutes = value - whole * 100;
    if (minutes >= 60) return std::nullopt;
    degrees = whole + minutes / 60;
  }
  if (degrees > limit) return std::nullopt;
  return degrees;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Reads a group into a position, or says why it is left out.
std::optional<Position> positionOf(const Group& group, std::string& problem) {
  if (group.latitude.tooWide || group.longitude.tooWide) {
    problem = "position " + quoted(group.text) + " is wider than its mask; left out";
    return std::nullopt;
  }
  const int decimals = group.latitude.decimals;
  if (decimals != group.longitude.decimals || (decimals != 3 && decimals != 5)) {
    problem = "position " + quoted(group.text) +
              " is neither degrees and minutes nor decimal degrees; left out";
    return std::nullopt;
  }
  auto latitude = degreesOf(group.latitude, 90);
  auto longitude = degreesOf(group.longitude, 180);
  if (!latitude || !longitude) {
    problem = "position " + quoted(group.text) + " is out of range; left out";
    return std::nullopt;
  }
  if (*latitude == 0 && *longitude == 0) {
    // What the recorder writes for a receiver without a fix (empty fields).
    problem = "position " + quoted(group.text) + " is a receiver without a fix; left out";
    return std::nullopt;
  }
  return Position{group.south ? -*latitude : *latitude, group.west ? -*longitude : *longitude};
}

int twoDigits(std::string_view s, size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// HHMMSS, or HH:MM:SS, followed by a blank or the line's end. `valid` is
// false for a time whose hour, minute or second is out of range.
std::optional<TimeOfDay> scanTime(std::string_view s, size_t& pos, bool& valid) {
  const std::string_view rest = s.substr(pos);
  size_t length = 0;
  auto digitsAt = [&](std::initializer_list<size_t> at) {
    for (size_t i : at) {
      if (i >= rest.size() || !isDigit(rest[i])) return false;
    }
    return true;
  };
  TimeOfDay time;
  if (digitsAt({0, 1, 2, 3, 4, 5}) && (rest.size() == 6 || rest[6] == ' ')) {
    length = 6;
    time = {twoDigits(rest, 0), twoDigits(rest, 2), twoDigits(rest, 4)};
  } else if (digitsAt({0, 1, 3, 4, 6, 7}) && rest[2] == ':' && rest[5] == ':' &&
             (rest.size() == 8 || rest[8] == ' ')) {
    length = 8;
    time = {twoDigits(rest, 0), twoDigits(rest, 3), twoDigits(rest, 6)};
  } else {
    return std::nullopt;
  }
  valid = time.hour < 24 && time.minute < 60 && time.second < 60;
  pos += length;
  if (pos < s.size()) ++pos;  // the blank before a tag
  return time;
}

}  // namespace

LineReading readDataLine(std::string_view line) {
  LineReading reading;
  DataLine data;
  size_t pos = 0;
  bool anyGroup = false;
  while (auto group = scanGroup(line, pos)) {
    anyGroup = true;
    std::string problem;
    if (auto position = positionOf(*group, problem)) {
      data.positions.push_back(*position);
    } else {
      reading.problems.push_back(problem);
    }
  }
  const size_t timeStart = pos;
  bool validTime = true;
  if (auto time = scanTime(line, pos, validTime)) {
    if (validTime) {
      data.time = *time;
    } else {
      std::string_view text = line.substr(timeStart, pos - timeStart);
      if (text.ends_with(' ')) text.remove_suffix(1);
      reading.problems.push_back("time " + quoted(text) + " is not a time of day; left out");
    }
  } else if (!anyGroup) {
    reading.problems.push_back("not a record: " + quoted(line));
    return reading;
  }
  data.tag = std::string(line.substr(pos));
  reading.record = std::move(data);
  return reading;
}

}  // namespace fixlog::exporter
