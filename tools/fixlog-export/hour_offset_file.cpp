#include "hour_offset_file.h"

#include <exception>

#include "config/config_reader.h"
#include "platform/number_format.h"

namespace fixlog::exporter {

std::optional<double> hourOffsetOfConfig(const std::string& bytes) {
  try {
    ConfigReader reader(bytes);
    for (int item = 1; item < 21; ++item) reader.readItem();
    // Held in a single, as the recorder holds it.
    return static_cast<double>(toSingle(parseNumber(reader.readItem())));
  } catch (const std::exception&) {
    return std::nullopt;  // too short, or a number beyond range
  }
}

}  // namespace fixlog::exporter
