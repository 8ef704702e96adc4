#include "config/device_file.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "config/preset_answers.h"
#include "receiver/network_source.h"
#include "state/text_ops.h"

namespace fixlog {
namespace {

// Only spaces and tabs are stripped, so a carriage return must be removed before the call. The
// result points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Text of the file shown in a message for the terminal, a line or what a check
// found wrong in it, is escaped and cut, so no line can move the cursor, clear
// the screen or fill it: a quoted line keeps at most kMaxQuotedBytes bytes.
constexpr size_t kMaxQuotedBytes = 80;

// Every byte that is not printable ASCII (and the backslash) as \xNN; stops
// once the text would pass `limit` characters, marking the cut with "...".
std::string printable(std::string_view s, size_t limit = kMaxQuotedBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // The bytes must be unsigned: a negative char would be shifted to a negative index into kHex.
  // Byte 0xf8 gives kHex[15] and kHex[8], so it reads \xf8.
  for (unsigned char c : s) {
    const size_t width = c >= 32 && c < 127 && c != '\\' ? 1 : 4;
    // Testing the width before appending keeps an escape whole. The dots come on top of the limit,
    // so the result can be limit + 3 characters long.
    if (text.size() + width > limit) return text + "...";
    if (width == 1) {
      text += static_cast<char>(c);
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

std::string quoted(std::string_view s) {
  // The cut is made on raw bytes, before escaping. Each of the 80 bytes grows to at most 4
  // characters, so 320 is never passed and printable adds no dots of its own.
  std::string text = "\"" + printable(s.substr(0, kMaxQuotedBytes), 4 * kMaxQuotedBytes) + "\"";
  if (s.size() > kMaxQuotedBytes) text += "...";
  return text;
}

// The longest path a Unix socket's address holds.
constexpr size_t kMaxSocketPath = 107;

ClockMode clockMode(std::string_view value, int line, std::string& socketPath) {
  std::string v = text::upper(value);
  if (v == "PROGRAM") return ClockMode::program;
  if (v == "SYSTEM") return ClockMode::system;
  if (v.starts_with("CHRONY:")) {
    const std::string_view path = trim(value.substr(7));
    if (path.empty() || path.front() != '/' || path.size() > kMaxSocketPath) {
      throw DeviceFileError(line, "bad CLOCK value " + quoted(value) +
                                      " (chrony: and the absolute path of chronyd's SOCK "
                                      "socket, at most 107 bytes)");
    }
    socketPath = std::string(path);
    return ClockMode::chrony;
  }
  throw DeviceFileError(
      line, "unknown CLOCK value " + quoted(value) + " (program, system or chrony:PATH)");
}

// A line shown in a message with any user:password@ of a URL left out: only
// FIXLOG.DEV holds the password.
std::string withoutCredentials(std::string_view line) {
  std::string text(line);
  const size_t scheme = text.find("://");
  const size_t at = text.rfind('@');
  // Everything up to the last "@" may be the password, "/" and "@" included.
  if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
    text.replace(scheme + 3, at - scheme - 2, "...@");
  }
  return text;
}

std::optional<NtripMount> corrections(std::string_view value, int line) {
  if (text::upper(value) == "OFF") return std::nullopt;
  try {
    return parseNtripUrl(value);
  } catch (const std::invalid_argument& e) {
    throw DeviceFileError(line, "bad CORRECTIONS value " + quoted(withoutCredentials(value)) +
                                    ": " + printable(e.what()) +
                                    " (off, or ntrip://[user:password@]host[:port]/MOUNT)");
  }
}

SoundMode soundMode(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "AUTO") return SoundMode::automatic;
  if (v == "SPEAKER") return SoundMode::speaker;
  if (v == "AUDIO") return SoundMode::audio;
  if (v == "OFF") return SoundMode::off;
  throw DeviceFileError(line,
                        "unknown SOUND value " + quoted(value) + " (auto, speaker, audio or off)");
}

TimeSentence timeSentence(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "AUTO") return TimeSentence::automatic;
  if (v == "ZDA") return TimeSentence::zda;
  if (v == "RMC") return TimeSentence::rmc;
  throw DeviceFileError(line, "unknown TIME value " + quoted(value) + " (auto, ZDA or RMC)");
}

PositionSentence positionSentence(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "AUTO") return PositionSentence::automatic;
  if (v == "GLL") return PositionSentence::gll;
  if (v == "GGA") return PositionSentence::gga;
  if (v == "RMC") return PositionSentence::rmc;
  if (v == "GNS") return PositionSentence::gns;
  throw DeviceFileError(
      line, "unknown POSITION value " + quoted(value) + " (auto, GLL, GGA, RMC or GNS)");
}

PositionSentences positionSentences(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "FIXES") return PositionSentences::fixes;
  if (v == "ALL") return PositionSentences::all;
  throw DeviceFileError(line, "unknown POSITIONS value " + quoted(value) + " (fixes or all)");
}

RecordStamp recordStamp(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "POSITION") return RecordStamp::position;
  if (v == "SENTENCE") return RecordStamp::sentence;
  throw DeviceFileError(line, "unknown STAMP value " + quoted(value) + " (position or sentence)");
}

bool onOff(std::string_view key, std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "ON") return true;
  if (v == "OFF") return false;
  throw DeviceFileError(line,
                        "unknown " + std::string(key) + " value " + quoted(value) + " (on or off)");
}

FixLevel fixLevel(std::string_view value, int line) {
  std::string v = text::upper(value);
  if (v == "GPS") return FixLevel::gps;
  if (v == "DGPS") return FixLevel::dgps;
  if (v == "FLOAT") return FixLevel::rtkFloat;
  if (v == "FIXED") return FixLevel::rtkFixed;
  throw DeviceFileError(line,
                        "unknown MINFIX value " + quoted(value) + " (gps, dgps, float or fixed)");
}

// A positive decimal such as 2.0 or 1.5; nothing else.
double maxHdop(std::string_view value, int line) {
  const std::string v(value);
  // The shape test keeps out what strtod would otherwise take: signs, exponents, hex, inf and nan.
  // The two finds agree when there is one dot or none; in 1.2.3 they give 1 and 3, so the value
  // becomes 0 and the range test refuses it.
  const bool shaped = !v.empty() && v.find_first_not_of("0123456789.") == std::string::npos &&
                      v.find('.') == v.rfind('.') && v != ".";
  const double hdop = shaped ? std::strtod(v.c_str(), nullptr) : 0;
  if (!(hdop > 0 && hdop < 100)) {
    throw DeviceFileError(line, "bad MAXHDOP value " + quoted(value) +
                                    " (a number above 0 and below 100, such as 2.0)");
  }
  return hdop;
}

// A count of fixes from 2 up; off (or 0) for none.
int averageCount(std::string_view value, int line) {
  if (text::upper(value) == "OFF" || value == "0") return 0;
  // Allowing four digits at most keeps std::stoi from overflowing and sets the upper bound of
  // 9999. Anything misshapen becomes 0 and fails the test below, as 1 does.
  const bool digits = !value.empty() && value.size() <= 4 &&
                      value.find_first_not_of("0123456789") == std::string_view::npos;
  const int count = digits ? std::stoi(std::string(value)) : 0;
  if (count < 2) {
    throw DeviceFileError(
        line, "bad AVERAGE value " + quoted(value) + " (a count of fixes from 2 to 9999, or off)");
  }
  return count;
}

// A start-up answer given beforehand, checked as its question checks it.
std::string presetValue(StartUpQuestion question, std::string_view value, int line) {
  try {
    return presetAnswer(question, value);
  } catch (const std::invalid_argument& e) {
    throw DeviceFileError(line, "bad " + std::string(questionKey(question)) + " value " +
                                    quoted(value) + ": " + e.what());
  }
}

// A device path or URL for COM1 or COM2, kept as written.
std::string devicePath(std::string_view name, std::string_view value, int line) {
  if (value.empty()) throw DeviceFileError(line, "empty device path for " + std::string(name));
  try {
    parseNetworkSource(value);
  } catch (const std::invalid_argument& e) {
    throw DeviceFileError(
        line, "bad " + std::string(name) + " URL " + quoted(value) + ": " + printable(e.what()));
  }
  return std::string(value);
}

std::string logPath(std::string_view value, int line) {
  if (value.empty()) throw DeviceFileError(line, "empty LOG value (a path, or off)");
  return text::upper(value) == "OFF" ? std::string() : std::string(value);
}

// One row a key: its name as written in the file (upper case) and how its value
// is stored. The unknown-key message lists the names in this order.
struct KeyRule {
  const char* name;
  void (*apply)(DeviceSettings& settings, std::string_view value, int line);
};

constexpr KeyRule kKeys[] = {
    {"COM1",
     [](DeviceSettings& s, std::string_view v, int l) { s.com1 = devicePath("COM1", v, l); }},
    {"COM2",
     [](DeviceSettings& s, std::string_view v, int l) { s.com2 = devicePath("COM2", v, l); }},
    {"CLOCK", [](DeviceSettings& s, std::string_view v,
                 int l) { s.clock = clockMode(v, l, s.chronySocket); }},
    {"SOUND", [](DeviceSettings& s, std::string_view v, int l) { s.sound = soundMode(v, l); }},
    {"POSITION",
     [](DeviceSettings& s, std::string_view v, int l) { s.position = positionSentence(v, l); }},
    {"TIME", [](DeviceSettings& s, std::string_view v, int l) { s.time = timeSentence(v, l); }},
    {"POSITIONS",
     [](DeviceSettings& s, std::string_view v, int l) { s.positions = positionSentences(v, l); }},
    {"STAMP", [](DeviceSettings& s, std::string_view v, int l) { s.stamp = recordStamp(v, l); }},
    {"LOG", [](DeviceSettings& s, std::string_view v, int l) { s.log = logPath(v, l); }},
    {"QUALITY",
     [](DeviceSettings& s, std::string_view v, int l) { s.quality = onOff("QUALITY", v, l); }},
    {"MINFIX", [](DeviceSettings& s, std::string_view v, int l) { s.minFix = fixLevel(v, l); }},
    {"MAXHDOP", [](DeviceSettings& s, std::string_view v, int l) { s.maxHdop = maxHdop(v, l); }},
    {"AVERAGE",
     [](DeviceSettings& s, std::string_view v, int l) { s.average = averageCount(v, l); }},
    {"CORRECTIONS",
     [](DeviceSettings& s, std::string_view v, int l) { s.corrections = corrections(v, l); }},
    {"INTERVAL", [](DeviceSettings& s, std::string_view v,
                    int l) { s.answers.interval = presetValue(StartUpQuestion::interval, v, l); }},
    {"FILE", [](DeviceSettings& s, std::string_view v,
                int l) { s.answers.file = presetValue(StartUpQuestion::file, v, l); }},
    {"DECIMAL", [](DeviceSettings& s, std::string_view v,
                   int l) { s.answers.decimal = presetValue(StartUpQuestion::decimal, v, l); }},
    {"HEADER", [](DeviceSettings& s, std::string_view v,
                  int l) { s.answers.header = presetValue(StartUpQuestion::header, v, l); }},
};

std::string knownKeys() {
  std::string names;
  for (const KeyRule& rule : kKeys) {
    if (!names.empty()) names += ", ";
    names += rule.name;
  }
  return names;
}

// A "#" at the start of a line or after a blank starts a comment, so a value
// can carry a note (`COM1 = /dev/ttyUSB0   # the puck`); a "#" inside a word
// (a device named /dev/gps#1) is part of it.
std::string_view withoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

DeviceFileError::DeviceFileError(int line, const std::string& problem)
    : std::runtime_error("FIXLOG.DEV line " + std::to_string(line) + ": " + problem), line_(line) {}

DeviceSettings parseDeviceFile(std::string_view text) {
  DeviceSettings settings;
  // A key given twice is a mistake, never an override: a stray line further
  // down must not quietly change what the first one said.
  std::map<std::string, int> firstLineOf;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    std::string_view line = trim(withoutComment(raw));
    if (line.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw DeviceFileError(lineNumber,
                            "expected KEY = VALUE, found " + quoted(withoutCredentials(line)));
    }
    std::string_view key = trim(line.substr(0, equals));
    std::string_view value = trim(line.substr(equals + 1));
    std::string name = text::upper(key);
    const auto rule = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [&name](const KeyRule& r) { return name == r.name; });
    if (rule == std::end(kKeys)) {
      throw DeviceFileError(lineNumber,
                            "unknown key " + quoted(key) + " (known: " + knownKeys() + ")");
    }
    if (const auto earlier = firstLineOf.find(name); earlier != firstLineOf.end()) {
      throw DeviceFileError(
          lineNumber, name + " given twice, first on line " + std::to_string(earlier->second));
    }
    firstLineOf.emplace(name, lineNumber);
    rule->apply(settings, value, lineNumber);
  }
  return settings;
}

}  // namespace fixlog
