#include "config/config_reader.h"

#include <algorithm>
#include <utility>

#include "platform/hour_offset.h"
#include "platform/number_format.h"
#include "receiver/serial_settings.h"
#include "state/operation_error.h"
#include "state/text_ops.h"

namespace fixlog {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFileMark = 26;  // Ctrl+Z
constexpr size_t kChunkBytes = 8192;

}  // namespace

ConfigReader::ConfigReader(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

ConfigReader::ConfigReader(std::string bytes)
    : ConfigReader(std::make_unique<TextInputFile>(std::move(bytes))) {}

int ConfigReader::peek() {
  for (;;) {
    while (pos_ < buffer_.size()) {
      char c = buffer_[pos_];
      if (c == kEndOfFileMark) ended_ = true;
      if (ended_) return -1;
      if (c != '\0') return static_cast<unsigned char>(c);
      ++pos_;
    }
    if (ended_) return -1;
    buffer_.resize(kChunkBytes);
    size_t got = file_->read(buffer_.data(), buffer_.size());
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) ended_ = true;
  }
}

std::string ConfigReader::readItem() {
  while (peek() == ' ') take();
  if (atEnd()) throw OperationError(failure::kInputPastEnd);
  if (peek() == '"') {
    take();
    return readQuoted();
  }
  return readUnquoted();
}

std::string ConfigReader::readQuoted() {
  std::string value;
  for (int c = peek(); c >= 0 && c != '"'; c = peek()) {
    if (value.size() < kMaxItemBytes) value += static_cast<char>(c);
    take();
  }
  if (!atEnd()) take();  // the closing quote

  // What separates this item from the next: a comma or a line end. Anything
  // else is left to begin the next item.
  while (peek() == ' ') take();
  if (peek() == ',') {
    take();
  } else if (peek() == kCr) {
    take();
    if (peek() == kLf) take();
  }
  return value;
}

std::string ConfigReader::readUnquoted() {
  std::string value;
  bool afterLf = false;  // an LF was dropped and nothing has followed it yet
  for (int next = peek(); next >= 0; next = peek()) {
    char c = static_cast<char>(next);
    take();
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
      if (peek() == kLf) take();
      break;
    }
    if (value.size() < kMaxItemBytes) value += c;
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
  config.serialPort = reader.readItem();            // 5
  reader.readItem();                                // 6
  config.serialExtraOptions = reader.readItem();    // 7
  reader.readItem();                                // 8
  const std::string speedText = reader.readItem();  // 9
  config.serialSpeed = toSingle(parseNumber(speedText));
  reader.readItem();  // 10
  config.serialOpenSpec = config.serialPort + ":" + numberText(config.serialSpeed) + ",N,8,1,ASC";
  config.intervalMode = toSingle(parseNumber(reader.readItem()));  // 11
  reader.readItem();                                               // 12
  const std::string rotationText = reader.readItem();              // 13
  config.rotationMinutes = toSingle(parseNumber(rotationText));
  reader.readItem();                       // 14
  config.autoRecover = reader.readItem();  // 15
  reader.readItem();                       // 16
  config.soundOn = reader.readItem();      // 17
  reader.readItem();                       // 18
  config.nmeaMode = reader.readItem();     // 19
  reader.readItem();                       // 20
  config.hourOffset = reader.readItem();   // 21
  reader.readItem();                       // 22
  config.speedText = speedText;
  config.rotationText = rotationText;
}

void checkSettings(const RecorderConfig& config) {
  const std::string& speedText = config.speedText;
  const std::string& rotationText = config.rotationText;
  auto refuse = [](int item, const char* what, const std::string& value, const std::string& rule) {
    const std::string name = "FIXLOG.CFG item " + std::to_string(item);
    throw OperationError(
        failure::kIllegalFunctionCall, name,
        name + ", " + what + ", is \"" + text::withControlsEscaped(value, 80) + "\": " + rule);
  };
  const std::string port = text::upper(config.serialPort);
  if (port != "COM1" && port != "COM2") {
    refuse(5, "the serial port", config.serialPort, "it must be COM1 or COM2");
  }
  const auto speed =
      std::find(kSerialSpeeds.begin(), kSerialSpeeds.end(), static_cast<long>(config.serialSpeed));
  if (speed == kSerialSpeeds.end() || static_cast<float>(*speed) != config.serialSpeed) {
    std::string speeds;
    for (size_t i = 0; i < kSerialSpeeds.size(); ++i) {
      speeds += (i == 0                          ? ""
                 : i + 1 == kSerialSpeeds.size() ? " or "
                                                 : ", ") +
                std::to_string(kSerialSpeeds[i]);
    }
    refuse(9, "the speed", speedText, "it must be " + speeds + " bits per second");
  }
  try {
    parseOpenText(config.serialOpenText());
  } catch (const OperationError& e) {
    refuse(7, "the extra serial options", config.serialExtraOptions,
           (e.detail().empty() ? std::string("they cannot be used") : e.detail()) +
               " (FIXLOG.TXT lists the options)");
  }
  // A negative interval never comes; beyond a week is surely a slip.
  if (!(config.rotationMinutes >= 0 && config.rotationMinutes <= kMaxRotationMinutes)) {
    refuse(13, "the minutes between data files", rotationText,
           "it must be 0 (never) to " + std::to_string(kMaxRotationMinutes) + " (a week)");
  }
  // Any text is an offset (what is not a number counts as 0), but one that
  // takes the hour out of the day after the single correction each way fails
  // every time record.
  const double offset = parseNumber(config.hourOffset);
  if (!(offset >= -24 && offset <= 24) || !hourOffsetMinutes(config.hourOffset)) {
    refuse(21, "the hours added to UTC", config.hourOffset,
           "it must be -24 to 24 hours in whole minutes (-8, 5.5 for 5:30, 5.75 for 5:45)");
  }
}

}  // namespace fixlog
