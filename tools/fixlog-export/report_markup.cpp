/*
 * Turns report values into text: strings escaped for HTML and SVG, coordinates to one decimal, the
 * colour and class name of a fix kind, durations and instants. The functions share no state and
 * can be called in any order. A local instant is the UTC seconds shifted by the offset and passed
 * to the UTC formatter, so both read alike.
 */
#include "report_markup.h"

#include <cmath>
#include <cstdio>

#include "survey_date.h"

namespace fixlog::exporter {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string pixels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

const char* fixKindColour(FixKind kind) {
  switch (kind) {
    case FixKind::unknown:
      return "#b0b0b0";
    case FixKind::none:
      return "#d7191c";
    case FixKind::gps:
      return "#505050";
    case FixKind::dgps:
      return "#1b9fc9";
    case FixKind::floatRtk:
      return "#e0a800";
    case FixKind::fixed:
      return "#1a9641";
  }
  return "#000000";
}

const char* fixKindClass(FixKind kind) {
  switch (kind) {
    case FixKind::unknown:
      return "unknown";
    case FixKind::none:
      return "none";
    case FixKind::gps:
      return "gps";
    case FixKind::dgps:
      return "dgps";
    case FixKind::floatRtk:
      return "float";
    case FixKind::fixed:
      return "fixed";
  }
  return "";
}

std::string durationText(double seconds) {
  char text[64];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, seconds == std::floor(seconds) ? "%.0f s" : "%.1f s", seconds);
    return text;
  }
  // Rounding comes before the split so that a carry reaches the minutes: 119.6 s becomes 120 and
  // reads 2 min 00 s, not 1 min 60 s.
  const auto whole = static_cast<long long>(std::llround(seconds));
  const long long hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", hours, minutes, rest);
  } else {
    std::snprintf(text, sizeof text, "%lld min %02lld s", minutes, rest);
  }
  return text;
}

std::string utcInstantText(UtcSeconds utc) {
  const double whole = std::floor(utc);
  std::string text = isoDateTime(static_cast<int64_t>(whole));
  // Index 10 is the character right after the ten of YYYY-MM-DD.
  text[10] = ' ';
  const int tenths = static_cast<int>(std::lround((utc - whole) * 10));
  // A fraction of 0.95 or more rounds to ten tenths, which written as .10 would read as one tenth,
  // so it is left off.
  if (tenths > 0 && tenths < 10) text += "." + std::to_string(tenths);
  return text;
}

std::string localInstantText(UtcSeconds utc, double hourOffset) {
  return utcInstantText(utc + hourOffset * 3600);
}

}  // namespace fixlog::exporter
