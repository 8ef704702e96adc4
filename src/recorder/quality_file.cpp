#include "recorder/quality_file.h"

namespace fixlog {

std::string qualityFileName(const std::string& dataFileName) {
  return dataFileName + ".csv";
}

std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace fixlog
