/*
 * Turns the receiver's sentences into quality values grouped by epoch, and from them makes exact
 * degrees, UTC stamps, the quality gate's verdict and row 17's text. trackQualitySentence has to
 * see sentences in the order they arrive: a new time raises epochSerial, values are stored under
 * that serial, and fixOfEpoch later joins GGA, GSA and GST by it. Serial 0 stands for no current
 * epoch. Fields are kept as the receiver's text, and numbers are made from them only where
 * something is compared or calculated.
 */
#include "acquisition/fix_quality.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "state/screen_layout.h"

namespace fixlog {

namespace {

constexpr std::size_t kIdLength = 7;  // "$GPGGA,"
// Beyond this many decimals of minutes the exact arithmetic would overflow;
// no receiver sends so many.
constexpr std::size_t kMaxMinuteDecimals = 15;
// The ninth decimal of a degree is about a tenth of a millimetre of latitude.
constexpr int kMinDegreeDecimals = 9;

// The comma-separated fields of a body, the checksum and any line end cut off.
struct Fields {
  // Fields past the 24th are dropped. Entries that were never filled are empty views, so reading a
  // fixed index of a short sentence gives an empty field.
  static constexpr std::size_t kMax = 24;
  std::array<std::string_view, kMax> items{};
  std::size_t count = 0;

  std::string text(std::size_t index) const {
    return index < count ? std::string(items[index]) : std::string();
  }
};

Fields splitBody(std::string_view body) {
  body = body.substr(0, body.find('*'));
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.remove_suffix(1);
  Fields fields;
  for (;;) {
    const std::size_t comma = body.find(',');
    if (fields.count == Fields::kMax) break;
    fields.items[fields.count++] = body.substr(0, comma);
    if (comma == std::string_view::npos) break;
    body.remove_prefix(comma + 1);
  }
  return fields;
}

// An empty text counts as not digits, so callers need no separate test for a missing field.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Does not check its input or guard against overflow: callers pass short texts of digits only.
uint64_t digitsValue(std::string_view digits) {
  uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

// Adds one unit in the last place of a text of decimal digits.
void incrementDigits(std::string& digits, bool& carriedOut) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      carriedOut = false;
      return;
    }
    // A 9 turns to 0 and the carry moves left: 199 becomes 200, while 999 becomes 000 with
    // carriedOut set, and the caller adds the one to the whole part.
    digits[i] = '0';
  }
  carriedOut = true;
}

std::string fixName(std::string_view quality) {
  if (quality == "1") return "GPS";
  if (quality == "2") return "DGPS";
  if (quality == "3") return "PPS";
  if (quality == "4") return "RTK fixed";
  if (quality == "5") return "RTK float";
  if (quality == "6") return "Dead reckoning";
  if (quality == "7") return "Manual";
  if (quality == "8") return "Simulation";
  return "No fix";
}

std::string shortFixName(std::string_view quality) {
  if (quality == "1") return "gps";
  if (quality == "2") return "dgps";
  if (quality == "3") return "pps";
  if (quality == "4") return "fixed";
  if (quality == "5") return "float";
  if (quality == "6") return "dead reckoning";
  if (quality == "7") return "manual";
  if (quality == "8") return "simulation";
  return "no fix";
}

std::string levelName(FixLevel level) {
  switch (level) {
    case FixLevel::gps:
      return "GPS";
    case FixLevel::dgps:
      return "DGPS";
    case FixLevel::rtkFloat:
      return "RTK float";
    case FixLevel::rtkFixed:
      return "RTK fixed";
    case FixLevel::any:
      break;
  }
  return "a fix";
}

// A number the receiver sent, or nullopt when the text is none.
std::optional<double> numberOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole text has to be a number, so "1.2x" is refused, as are the words for infinity and
  // not-a-number that strtod accepts.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// 2 as "2.0", 1.25 as "1.25": a limit as the operator wrote it.
std::string limitText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

std::string withoutLeadingZeros(std::string text) {
  while (text.size() > 1 && text.front() == '0') text.erase(0, 1);
  return text;
}

}  // namespace

// The key is empty unless exactly six digits stand before the point; callers use that as the test
// for a usable time. Trailing zeros go, so 123519.50 gives 123519.5 and 123519.00 gives 123519.
std::string epochKey(std::string_view timeField) {
  const std::string_view whole = timeField.substr(0, timeField.find('.'));
  if (whole.size() != 6 || !allDigits(whole)) return {};
  std::string key(timeField);
  if (key.find('.') != std::string::npos) {
    while (key.back() == '0') key.pop_back();
    if (key.back() == '.') key.pop_back();
  }
  return key;
}

// Sentences of one epoch may carry different numbers of decimals, so fractions are compared only
// as far as the shorter one goes. 123519.2 matches 123519.25, and 123519 matches any fraction of
// that second, but 123519.00 does not match 123519.25.
bool sameEpoch(std::string_view a, std::string_view b) {
  if (epochKey(a).empty() || epochKey(b).empty()) return false;
  if (a.substr(0, 6) != b.substr(0, 6)) return false;
  const std::string_view fa = a.size() > 7 ? a.substr(7) : std::string_view{};
  const std::string_view fb = b.size() > 7 ? b.substr(7) : std::string_view{};
  const std::size_t digits = std::min(fa.size(), fb.size());
  return fa.substr(0, digits) == fb.substr(0, digits);
}

uint64_t serialOf(const FixQualityState& quality, std::string_view timeField) {
  return sameEpoch(timeField, quality.currentEpoch) ? quality.epochSerial : 0;
}

// Converts degrees and minutes to decimal degrees by long division on integers, so no binary
// rounding enters the text. "4807.038" N splits into 48 degrees and 7038 over 60000, which gives
// 48.117300000. An unknown hemisphere or a malformed field gives an empty text.
std::string exactDegrees(std::string_view field, std::string_view hemisphere) {
  int sign = 0;
  if (hemisphere == "N" || hemisphere == "E") sign = 1;
  if (hemisphere == "S" || hemisphere == "W") sign = -1;
  if (sign == 0) return {};
  const std::size_t point = field.find('.');
  const std::string_view whole = field.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : field.substr(point + 1);
  // The last two digits are whole minutes and what precedes them is degrees, so one to three
  // digits of degrees are accepted.
  if (whole.size() < 3 || whole.size() > 5 || !allDigits(whole)) return {};
  if (point != std::string_view::npos && !decimals.empty() && !allDigits(decimals)) return {};
  if (decimals.size() > kMaxMinuteDecimals) return {};

  const uint64_t degrees = digitsValue(whole.substr(0, whole.size() - 2));
  std::string minuteDigits(whole.substr(whole.size() - 2));
  minuteDigits += decimals;
  // The minutes are held without their point, so the divisor takes one factor of ten for each
  // decimal: 60 for none, 60000 for three.
  uint64_t denominator = 60;
  for (std::size_t i = 0; i < decimals.size(); ++i) denominator *= 10;
  const uint64_t minutes = digitsValue(minuteDigits);

  uint64_t units = degrees + minutes / denominator;
  uint64_t remainder = minutes % denominator;
  // Dividing by 60 makes more decimals than the minutes had; four extra places keep the receiver's
  // last digit distinguishable.
  const int places = std::max(static_cast<int>(decimals.size()) + 4, kMinDegreeDecimals);
  std::string fraction;
  // One digit more than needed is produced; it only decides the rounding and is then removed.
  for (int i = 0; i <= places; ++i) {
    remainder *= 10;
    fraction += static_cast<char>('0' + remainder / denominator);
    remainder %= denominator;
  }
  const bool roundUp = fraction.back() >= '5';
  fraction.pop_back();
  if (roundUp) {
    bool carried = false;
    incrementDigits(fraction, carried);
    if (carried) ++units;
  }
  // A position on the equator or the zero meridian is written without a minus, whatever its
  // hemisphere letter.
  const bool zero = units == 0 && fraction.find_first_not_of('0') == std::string::npos;
  return (sign < 0 && !zero ? "-" : "") + std::to_string(units) + "." + fraction;
}

namespace {

// A sentence's time moves the epoch on when it names another instant; one
// with no time leaves it.
void noteTime(FixQualityState& quality, std::string_view time) {
  // An equal epoch keeps the text already stored, so a later sentence with more decimals does not
  // replace it.
  if (epochKey(time).empty() || sameEpoch(time, quality.currentEpoch)) return;
  quality.currentEpoch = std::string(time);
  ++quality.epochSerial;
}

}  // namespace

void trackQualitySentence(FixQualityState& quality, std::string_view line) {
  // The comma at index 6 limits this to a two-character talker and a three-letter kind. The talker
  // itself is not looked at, so GPGGA and GNGGA are treated alike.
  if (line.size() < kIdLength || line[0] != '$' || line[6] != ',') return;
  const std::string_view kind = line.substr(3, 3);
  const std::string_view body = line.substr(kIdLength);
  if (kind == "GGA") {
    const Fields f = splitBody(body);
    noteTime(quality, f.items[0]);
    // A GGA of no instant (a receiver without a fix yet) belongs to no epoch,
    // but row 17 still shows it.
    const uint64_t serial = epochKey(f.items[0]).empty() ? 0 : quality.epochSerial;
    quality.gga.add(
        {serial, f.text(5), f.text(6), f.text(7), f.text(8), f.text(10), f.text(12), f.text(13)});
  } else if (kind == "GSA") {
    const Fields f = splitBody(body);
    // GSA carries no time, so it goes to the epoch of the last timed sentence. This is why the
    // order of arrival matters.
    quality.gsa.add({quality.epochSerial, f.text(1), f.text(14), f.text(15), f.text(16)});
  } else if (kind == "GST") {
    const Fields f = splitBody(body);
    noteTime(quality, f.items[0]);
    const uint64_t serial = epochKey(f.items[0]).empty() ? 0 : quality.epochSerial;
    quality.gst.add({serial, f.text(5), f.text(6), f.text(7)});
  } else if (kind == "GLL" || kind == "RMC" || kind == "ZDA" || kind == "GNS") {
    const Fields f = splitBody(body);
    // GLL has its time after the four position fields; the other three kinds begin with it.
    noteTime(quality, kind == "GLL" ? f.items[4] : f.items[0]);
  }
}

GllValues gllValues(std::string_view body) {
  const Fields f = splitBody(body);
  // An unusable time is passed on as empty, so later steps do not have to judge it again.
  const bool timed = !epochKey(f.items[4]).empty();
  return {0,         timed ? f.text(4) : std::string(),    f.text(5),
          f.text(6), exactDegrees(f.items[0], f.items[1]), exactDegrees(f.items[2], f.items[3])};
}

namespace {

// A receiver's hhmmss[.ss] as hh:mm:ss[.ss]. The fraction keeps its digits only: whatever a
// damaged field holds after them (control bytes, letters) never reaches a quality row.
std::string clockTimeText(std::string_view time) {
  // Takes the first six characters as they are, so callers have to check the time first, through
  // epochKey or secondsOfDay.
  std::string text = std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":" +
                     std::string(time.substr(4, 2));
  if (time.size() > 7 && time[6] == '.') {
    std::size_t end = 7;
    while (end < time.size() && time[end] >= '0' && time[end] <= '9') ++end;
    if (end > 7) text += time.substr(6, end - 6);
  }
  return text;
}

}  // namespace

// Time and date are filled independently, and either can stay empty. The date is checked for
// digits and length only, not for its range.
UtcStamp zdaStamp(std::string_view zdaBody) {
  const Fields f = splitBody(zdaBody);
  UtcStamp stamp;
  const std::string_view time = f.items[0];
  if (!epochKey(time).empty()) {
    stamp.time = clockTimeText(time);
  }
  const std::string_view day = f.items[1], month = f.items[2], year = f.items[3];
  if (day.size() == 2 && month.size() == 2 && year.size() == 4 && allDigits(day) &&
      allDigits(month) && allDigits(year)) {
    stamp.date = std::string(year) + "-" + std::string(month) + "-" + std::string(day);
  }
  return stamp;
}

namespace {

// hh:mm:ss[.ss] or hhmmss[.ss] as seconds of the day; -1 when it is neither.
long secondsOfDay(std::string_view time) {
  std::string digits;
  for (char c : time.substr(0, time.find('.'))) {
    if (c != ':') digits += c;
  }
  if (digits.size() != 6 || !allDigits(digits)) return -1;
  const auto two = [&digits](std::size_t at) {
    return static_cast<long>(digitsValue(std::string_view(digits).substr(at, 2)));
  };
  return two(0) * 3600 + two(2) * 60 + two(4);
}

}  // namespace

// Gives a fix that has only a time of day the date of a nearby known stamp. Without a usable known
// date and time the result has a time alone; without a usable fix time it is empty.
UtcStamp fixStamp(const std::string& timeField, const UtcStamp& known) {
  UtcStamp stamp;
  const long fixSeconds = secondsOfDay(timeField);
  if (fixSeconds < 0) return stamp;
  stamp.time = clockTimeText(timeField);
  const long knownSeconds = secondsOfDay(known.time);
  if (known.date.size() != 10 || knownSeconds < 0) return stamp;
  const std::string_view date = known.date;
  int64_t days = daysFromCivil(static_cast<int>(digitsValue(date.substr(0, 4))),
                               static_cast<int>(digitsValue(date.substr(5, 2))),
                               static_cast<int>(digitsValue(date.substr(8, 2))));
  constexpr long kHalfDay = 12 * 3600;
  // More than half a day between the two times means that midnight lies between them. Known
  // 2026-12-31 23:59:58 with a fix at 000001 differs by 86,397 s, so the fix gets 2027-01-01; the
  // next line handles the opposite case.
  if (knownSeconds - fixSeconds > kHalfDay) ++days;
  if (fixSeconds - knownSeconds > kHalfDay) --days;
  const CivilDate day = civilFromDays(days);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", day.year, day.month, day.day);
  stamp.date = buffer;
  return stamp;
}

// No quality field at all gives nullopt, while a value that is no measured fix gives any;
// unmetGate refuses both when a minimum is set. PPS ranks with DGPS.
std::optional<FixLevel> levelOfQuality(std::string_view q) {
  if (q.empty()) return std::nullopt;
  if (q == "1") return FixLevel::gps;
  if (q == "2" || q == "3") return FixLevel::dgps;
  if (q == "5") return FixLevel::rtkFloat;
  if (q == "4") return FixLevel::rtkFixed;
  return FixLevel::any;  // no fix, dead reckoning, manual, simulation: no measured fix
}

// Any of the three can be missing, because a receiver need not send every sentence in each epoch.
EpochFix fixOfEpoch(const FixQualityState& quality, uint64_t serial) {
  return {quality.gga.find(serial), quality.gsa.find(serial), quality.gst.find(serial)};
}

// GSA's value is preferred, and GGA's serves when GSA is missing or has an empty field.
std::string hdopOf(const EpochFix& fix) {
  if (fix.gsa && !fix.gsa->hdop.empty()) return fix.gsa->hdop;
  if (fix.gga) return fix.gga->hdop;
  return {};
}

std::string unmetGate(const EpochFix& fix, FixLevel minFix, double maxHdop) {
  std::string wanted;
  if (minFix != FixLevel::any) {
    const std::optional<FixLevel> level = fix.gga ? levelOfQuality(fix.gga->quality) : std::nullopt;
    // The comparison relies on FixLevel's values rising from gps to rtkFixed; reordering the enum
    // would change what the gate lets through.
    if (!level || *level == FixLevel::any || *level < minFix) wanted = levelName(minFix);
  }
  const std::string hdop = hdopOf(fix);
  // A limit of 0 or less switches this half off. With a limit set, a missing or unreadable HDOP
  // fails the gate.
  if (maxHdop > 0) {
    const std::optional<double> value = numberOf(hdop);
    if (!value || *value > maxHdop) {
      if (!wanted.empty()) wanted += " and ";
      wanted += "HDOP " + limitText(maxHdop) + " or less";
    }
  }
  if (wanted.empty()) return {};
  std::string now = fix.gga ? shortFixName(fix.gga->quality) : "no GGA";
  if (!hdop.empty()) now += ", HDOP " + hdop;
  return "Waiting for " + wanted + " (now " + now + ")";
}

std::string currentFixText(const FixQualityState& quality, int& colour) {
  const GgaValues* gga = quality.gga.newest();
  // colour is left as the caller had it when there is no GGA yet.
  if (!gga) return {};
  const EpochFix fix = fixOfEpoch(quality, gga->serial);
  const std::optional<FixLevel> level = levelOfQuality(gga->quality);
  colour = !level || *level == FixLevel::any ? kLightRed
           : *level == FixLevel::rtkFixed    ? kLightGreen
           : *level == FixLevel::rtkFloat    ? kYellow
           : *level == FixLevel::dgps        ? kLightCyan
                                             : kWhite;
  std::string text = fixName(gga->quality);
  if (!gga->satellites.empty()) text += "  " + withoutLeadingZeros(gga->satellites) + " sats";
  const std::string hdop = hdopOf(fix);
  if (!hdop.empty()) text += "  HDOP " + hdop;
  if (fix.gst) {
    const std::optional<double> lat = numberOf(fix.gst->sigmaLatitude);
    const std::optional<double> lon = numberOf(fix.gst->sigmaLongitude);
    if (lat && lon) {
      char buffer[32];
      // The two deviations are joined into one horizontal figure: 0.006 and 0.008 m show as 0.010
      // m. It appears only when both can be read.
      std::snprintf(buffer, sizeof buffer, "%.3f", std::hypot(*lat, *lon));
      text += "  \xF1";
      text += buffer;
      text += " m";
    }
  }
  return text;
}

}  // namespace fixlog
