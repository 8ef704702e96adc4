#include "config/config_reader.h"

#include <algorithm>
#include <utility>

#include "platform/number_format.h"
#include "state/operation_error.h"

namespace fixlog {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFileMark = 26;  // Ctrl+Z

}  // namespace

ConfigReader::ConfigReader(std::string bytes) : bytes_(std::move(bytes)) {
  // An editor's Ctrl+Z marks the end of the text; NUL bytes are padding and
  // never part of any item. Removing both up front keeps the item rules plain.
  if (auto mark = bytes_.find(kEndOfFileMark); mark != std::string::npos) bytes_.resize(mark);
  std::erase(bytes_, '\0');
}

std::string ConfigReader::readItem() {
  while (!atEnd() && bytes_[pos_] == ' ') ++pos_;
  if (atEnd()) throw OperationError(failure::kInputPastEnd);
  if (bytes_[pos_] == '"') {
    ++pos_;
    return readQuoted();
  }
  return readUnquoted();
}

std::string ConfigReader::readQuoted() {
  size_t close = bytes_.find('"', pos_);
  if (close == std::string::npos) close = bytes_.size();
  std::string value = bytes_.substr(pos_, close - pos_);
  pos_ = std::min(close + 1, bytes_.size());

  // What separates this item from the next: a comma or a line end. Anything
  // else is left to begin the next item.
  while (!atEnd() && bytes_[pos_] == ' ') ++pos_;
  if (!atEnd() && bytes_[pos_] == ',') {
    ++pos_;
  } else if (!atEnd() && bytes_[pos_] == kCr) {
    ++pos_;
    if (!atEnd() && bytes_[pos_] == kLf) ++pos_;
  }
  return value;
}

std::string ConfigReader::readUnquoted() {
  std::string value;
  bool afterLf = false;  // an LF was dropped and nothing has followed it yet
  while (!atEnd()) {
    char c = bytes_[pos_++];
    if (c == kLf) {
      afterLf = true;
      continue;
    }
    if (c == kCr && afterLf) {
      // The LF CR of a line end written the wrong way round: not a line end.
      afterLf = false;
      continue;
    }
    afterLf = false;
    if (c == ',') break;
    if (c == kCr) {
      if (!atEnd() && bytes_[pos_] == kLf) ++pos_;
      break;
    }
    value += c;
  }

  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = value.find_last_not_of(' ');
  value = value.substr(first, last - first + 1);
  if (value.front() == '"') {
    // A tab before the quote kept it from opening a quoted item; the quotes
    // still delimit the value.
    size_t close = value.find('"', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return value;
}

void readReservedItems(ConfigReader& reader) {
  for (int item = 1; item <= 4; ++item) reader.readItem();
}

// Odd items carry the values; each even item is the describing line after a
// value and is read only to be passed over.
void readSettingItems(ConfigReader& reader, RecorderConfig& config) {
  config.serialPort = reader.readItem();                          // 5
  reader.readItem();                                              // 6
  config.serialExtraOptions = reader.readItem();                  // 7
  reader.readItem();                                              // 8
  config.serialSpeed = toSingle(parseNumber(reader.readItem()));  // 9
  reader.readItem();                                              // 10
  config.serialOpenSpec = config.serialPort + ":" + numberText(config.serialSpeed) + ",N,8,1,ASC";
  config.intervalMode = toSingle(parseNumber(reader.readItem()));     // 11
  reader.readItem();                                                  // 12
  config.rotationMinutes = toSingle(parseNumber(reader.readItem()));  // 13
  reader.readItem();                                                  // 14
  config.autoRecover = reader.readItem();                             // 15
  reader.readItem();                                                  // 16
  config.soundOn = reader.readItem();                                 // 17
  reader.readItem();                                                  // 18
  config.nmeaMode = reader.readItem();                                // 19
  reader.readItem();                                                  // 20
  config.hourOffset = reader.readItem();                              // 21
  reader.readItem();                                                  // 22
}

}  // namespace fixlog
