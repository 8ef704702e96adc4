#include "export_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace fixlog::exporter {

std::string utf8Text(std::string_view pcText) {
  std::string text;
  for (char c : pcText) {
    const auto code = static_cast<uint8_t>(c);
    text += code < 128 ? std::string(1, c) : cp437::utf8(code);
  }
  return text;
}

std::string degreesText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", degrees);
  return text;
}

std::string utcText(const Stamp& stamp) {
  return isoDateTime(stamp.utc) + "Z";
}

std::string localText(const Stamp& stamp) {
  return isoDateTime(stamp.local);
}

std::string sourceText(const TrackPoint& point) {
  return point.file + " line " + std::to_string(point.line);
}

std::string creatorText() {
  return std::string("fixlog-export ") + FIXLOG_VERSION;
}

}  // namespace fixlog::exporter
