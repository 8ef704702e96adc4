#include "export_text.h"

#include <cstdint>
#include <cstdio>

#include "console/cp437.h"

namespace fixlog::exporter {

std::string utf8Text(std::string_view pcText) {
  std::string text;
  for (char c : pcText) {
    const auto code = static_cast<uint8_t>(c);
    // Codes below 32 (a tag can hold any key the operator typed) are shown
    // as their glyphs, as on the screen: XML may not carry them, and a NUL
    // would cut the text short.
    text += code >= 32 && code < 127 ? std::string(1, c) : cp437::utf8(code);
  }
  return text;
}

namespace {
std::string fullDegrees(const TrackPoint& point, const char* key, double value) {
  const std::string_view text = point.quality.field(key);
  return !text.empty() ? std::string(text) : degreesText(value);
}
}  // namespace

std::string latitudeText(const TrackPoint& point) {
  return fullDegrees(point, "latitude", point.position.latitude);
}

std::string longitudeText(const TrackPoint& point) {
  return fullDegrees(point, "longitude", point.position.longitude);
}

std::string degreesText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", degrees);
  return text;
}

namespace {
std::string fractionText(const Stamp& stamp) {
  return stamp.fraction.empty() ? std::string() : "." + stamp.fraction;
}
}  // namespace

std::string utcText(const Stamp& stamp) {
  return isoDateTime(stamp.utc) + fractionText(stamp) + "Z";
}

std::string localText(const Stamp& stamp) {
  const int64_t offset = stamp.local - stamp.utc;
  const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+',
                static_cast<int>(minutes / 60 % 100), static_cast<int>(minutes % 60));
  return isoDateTime(stamp.local) + fractionText(stamp) + zone;
}

std::string sourceText(const TrackPoint& point) {
  return utf8Text(point.file) + " line " + std::to_string(point.line);
}

std::string creatorText() {
  return std::string("fixlog-export ") + FIXLOG_VERSION;
}

}  // namespace fixlog::exporter
