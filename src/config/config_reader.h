#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "config/recorder_config.h"
#include "platform/files.h"

namespace fixlog {

// Splits the bytes of FIXLOG.CFG into items: comma- or line-separated values,
// optionally between double quotes. Reading past the last item raises
// OperationError("Input past end of file"). The file is read as the items
// need it, and an item keeps at most kMaxItemBytes (the bytes past that are
// dropped, as for a received line), so no file can take memory without bound.
class ConfigReader {
 public:
  static constexpr size_t kMaxItemBytes = 64 * 1024;

  explicit ConfigReader(std::unique_ptr<InputFile> file);
  explicit ConfigReader(std::string bytes);

  std::string readItem();

 private:
  // The next byte of the text without taking it; -1 at its end. An editor's
  // Ctrl+Z ends the text; NUL bytes are padding and never part of any item.
  int peek();
  void take() { ++pos_; }
  bool atEnd() { return peek() < 0; }
  std::string readQuoted();
  std::string readUnquoted();

  std::unique_ptr<InputFile> file_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

// Items 1 to 4: read and not used.
void readReservedItems(ConfigReader& reader);
// Items 5 to 22 into `config`, building the serial open text after item 10.
void readSettingItems(ConfigReader& reader, RecorderConfig& config);

// The longest interval between data files item 13 may ask for: a week.
inline constexpr int kMaxRotationMinutes = 7 * 24 * 60;

// Refuses, before anything is asked or opened, settings the program could
// only fail with later: a port that is neither COM1 nor COM2, a speed the
// port cannot take, extra options the open text cannot hold, an interval
// outside 0 to kMaxRotationMinutes, an hour offset outside -24 to 24 hours or
// not in whole minutes. Raises OperationError("Illegal function call") whose
// detail names the item, its value as written and what is allowed.
void checkSettings(const RecorderConfig& config);

}  // namespace fixlog
