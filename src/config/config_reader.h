#pragma once

#include <cstddef>
#include <string>

#include "config/recorder_config.h"

namespace fixlog {

// Splits the bytes of FIXLOG.CFG into items: comma- or line-separated values,
// optionally between double quotes. Reading past the last item raises
// OperationError("Input past end of file").
class ConfigReader {
 public:
  explicit ConfigReader(std::string bytes);

  std::string readItem();

 private:
  bool atEnd() const { return pos_ >= bytes_.size(); }
  std::string readQuoted();
  std::string readUnquoted();

  std::string bytes_;
  size_t pos_ = 0;
};

// Items 1 to 4: read and not used.
void readReservedItems(ConfigReader& reader);
// Items 5 to 22 into `config`, building the serial open text after item 10.
void readSettingItems(ConfigReader& reader, RecorderConfig& config);

}  // namespace fixlog
