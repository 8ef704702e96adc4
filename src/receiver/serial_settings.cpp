#include "receiver/serial_settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// `why` says what is wrong with the open text, for the event log; a general
// account is added by parseOpenText when a step has none of its own.
[[noreturn]] void badName(const std::string& why = "") {
  throw OperationError(failure::kBadFileName, "open", why);
}

char upperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text after the device name, upper-cased, with blanks and tabs gone, cut
// at its commas.
std::vector<std::string> splitFields(std::string_view rest) {
  std::vector<std::string> fields(1);
  for (char c : rest) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += upperByte(c);
    }
  }
  return fields;
}

// Decimal digits only, at most `limit` (65535 for every number but the
// speed). An empty text gives nothing.
std::optional<long> parseNumber(std::string_view digits, long limit = 65535) {
  if (digits.empty()) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') badName();
    value = value * 10 + (c - '0');
    if (value > limit) badName();
  }
  return value;
}

int portOf(std::string_view text) {
  const std::string notAPort =
      "\"" + std::string(text.substr(0, text.find(':'))) + "\" is not a serial port (COM1 or COM2)";
  if (text.size() < 5 || text[4] != ':') badName(notAPort);
  std::string device;
  for (char c : text.substr(0, 4)) device += upperByte(c);
  if (device == "COM1") return 1;
  if (device == "COM2") return 2;
  // KYBD, SCRN, CONS, LPT1-3 and PIPE are devices too, but none of them can
  // carry a receiver; any other name would be a disk file, which cannot hold
  // the ':' and ',' of an open text.
  badName(notAPort);
}

void parseLineFields(const std::vector<std::string>& fields, SerialSettings& s) {
  auto field = [&](size_t i) -> std::string_view {
    return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
  };

  const auto& kSpeeds = kSerialSpeeds;
  if (std::string_view speedText = field(0); !speedText.empty()) {
    long speed = 0;
    try {
      speed = parseNumber(speedText, kSpeeds.back()).value_or(0);
    } catch (const OperationError&) {
    }
    if (std::find(kSpeeds.begin(), kSpeeds.end(), speed) == kSpeeds.end()) {
      badName("speed " + std::string(speedText) + " is not supported");
    }
    s.speed = speed;
  }
  if (std::string_view p = field(1); !p.empty()) {
    if (p.size() != 1) badName();
    switch (p[0]) {
      case 'N':
        s.parity = Parity::none;
        break;
      case 'O':
        s.parity = Parity::odd;
        break;
      case 'E':
        s.parity = Parity::even;
        break;
      case 'M':
        s.parity = Parity::mark;
        break;
      case 'S':
        s.parity = Parity::space;
        break;
      default:
        badName();
    }
  }
  if (auto bits = parseNumber(field(2))) {
    if (*bits < 5 || *bits > 8) badName();
    s.dataBits = static_cast<int>(*bits);
  }
  s.stopBits = s.speed <= 110 ? 2 : 1;
  if (auto stop = parseNumber(field(3))) {
    if (*stop != 1 && *stop != 2) badName();
    s.stopBits = static_cast<int>(*stop);
  }
}

SerialSettings parseOpenTextFields(std::string_view text);

}  // namespace

SerialSettings parseOpenText(std::string_view text) {
  try {
    return parseOpenTextFields(text);
  } catch (const OperationError& e) {
    if (!e.detail().empty()) throw;
    throw OperationError(e.message(), "open",
                         "the open text \"" + std::string(text) + "\" cannot be used");
  }
}

namespace {

SerialSettings parseOpenTextFields(std::string_view text) {
  SerialSettings s;
  s.port = portOf(text);
  std::vector<std::string> fields = splitFields(text.substr(5));
  parseLineFields(fields, s);

  bool modeGiven = false;
  bool ctsGiven = false;
  std::optional<long> openGiven;
  for (size_t i = 4; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.empty()) break;  // an empty option ends the text; the rest is ignored
    std::string_view word = std::string_view(f).substr(0, 2);
    std::string_view tail = std::string_view(f).substr(std::min<size_t>(2, f.size()));
    auto flag = [&](std::string_view whole) {
      if (f != whole) badName();
      return true;
    };
    auto number = [&] { return parseNumber(tail).value_or(0); };

    if (word == "RS") {
      s.rtsOff = flag("RS");
    } else if (word == "LF") {
      s.lfAfterCr = flag("LF");
    } else if (word == "PE") {
      s.parityCheck = flag("PE");
    } else if (word == "BI" || word == "AS") {
      if (modeGiven) badName();
      modeGiven = flag(word == "BI" ? "BIN" : "ASC");
      s.asciiMode = word == "AS";
    } else if (word == "CS") {
      s.ctsTimeout = number();
      ctsGiven = true;
    } else if (word == "DS") {
      s.dsrTimeout = number();
    } else if (word == "CD") {
      s.cdTimeout = number();
    } else if (word == "OP") {
      openGiven = parseNumber(tail).value_or(10000);
    } else if (word == "RB") {
      if (long n = number(); n != 0) s.receiveBufferSize = n;
    } else if (word == "TB") {
      if (long n = number(); n != 0) s.transmitBufferSize = n;
    } else {
      badName();
    }
  }

  if (s.parity != Parity::none && s.dataBits == 8) badName();
  if (s.rtsOff && !ctsGiven) s.ctsTimeout = 0;
  s.openTimeout =
      openGiven ? *openGiven : std::min(65535L, 10 * std::max(s.cdTimeout, s.dsrTimeout));
  return s;
}

}  // namespace

}  // namespace fixlog
