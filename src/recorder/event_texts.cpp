/*
 * Builds the texts that describe a start, a failure and an unusable FIXLOG.CFG, from values handed
 * in and with no state kept between calls. The start text joins one "KEY = value" run for the
 * devices to one run for the configuration. A failure's text wraps its explanation, which takes
 * the most specific source it has: the detail, then the operation, then the last sentence. The
 * configuration reason scans the file's bytes again, because the failure alone does not say which
 * item or line is to blame.
 */
#include "recorder/event_texts.h"

#include "config/config_reader.h"
#include "config/preset_answers.h"
#include "platform/number_format.h"
#include "state/version.h"

namespace fixlog {

namespace {

constexpr int kConfigItems = 22;

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string qualityText(const DeviceSettings& d) {
  static constexpr const char* kLevels[] = {"any", "gps", "dgps", "float", "fixed"};
  std::string text = std::string(", QUALITY = ") + (d.quality ? "on" : "off");
  // The enum's value is the index, so this table must keep the order and length of the fix levels.
  text += std::string(", MINFIX = ") + kLevels[static_cast<int>(d.minFix)];
  // A limit of zero or less reads as off. The first character of the number's text is dropped,
  // which is sound only because the value is positive here.
  text += ", MAXHDOP = " + (d.maxHdop > 0 ? numberText(d.maxHdop).substr(1) : std::string("off"));
  text += ", AVERAGE = " + (d.average > 0 ? std::to_string(d.average) : std::string("off"));
  return text;
}

// The start-up answers given beforehand, as typed; nothing when every
// question is asked.
std::string answersText(const PresetAnswers& answers) {
  std::string text;
  for (StartUpQuestion question : kStartUpQuestions) {
    const std::optional<std::string>& given = presetSlot(answers, question);
    if (!given) continue;
    text += ", " + std::string(questionKey(question)) + " = ";
    // FILE answered with an empty text shows as auto; an empty answer to another question shows as
    // "".
    text +=
        question == StartUpQuestion::file && given->empty() ? std::string("auto") : quoted(*given);
  }
  return text;
}

std::string deviceText(const DeviceSettings& d) {
  const std::string clock = d.clock == ClockMode::system   ? "system"
                            : d.clock == ClockMode::chrony ? "chrony:" + d.chronySocket
                                                           : "program";
  const char* sound = d.sound == SoundMode::speaker ? "speaker"
                      : d.sound == SoundMode::audio ? "audio"
                      : d.sound == SoundMode::off   ? "off"
                                                    : "auto";
  return "FIXLOG.DEV: COM1 = " + d.com1 + ", COM2 = " + d.com2 + ", CLOCK = " + clock +
         ", SOUND = " + sound + ", POSITION = " + std::string(positionName(d.position)) +
         ", TIME = " + std::string(timeName(d.time, d.position)) +
         ", POSITIONS = " + (d.positions == PositionSentences::all ? "all" : "fixes") +
         ", STAMP = " + (d.stamp == RecordStamp::sentence ? "sentence" : "position") +
         ", LOG = " + (d.log.empty() ? std::string("off") : d.log) + qualityText(d) +
         ", CORRECTIONS = " + (d.corrections ? shownUrl(*d.corrections) : std::string("off")) +
         answersText(d.answers);
}

std::string configText(const RecorderConfig& c) {
  // A negative value keeps its whole text, any other loses the first character, the place a minus
  // sign would take.
  auto number = [](float value) { return numberText(value).substr(value < 0 ? 0 : 1); };
  return "FIXLOG.CFG: port " + quoted(c.serialPort) + ", options " + quoted(c.serialExtraOptions) +
         ", speed " + number(c.serialSpeed) + ", interval mode " + number(c.intervalMode) +
         ", rotation " + number(c.rotationMinutes) + " min, recover " + quoted(c.autoRecover) +
         ", sound " + quoted(c.soundOn) + ", NMEA mode " + quoted(c.nmeaMode) + ", hour offset " +
         quoted(c.hourOffset) + ", open text " + quoted(c.serialOpenText());
}

// "COM1" when the operation is done on a serial port ("open COM1").
std::string portOf(const std::string& operation) {
  // Only the first "COM" counts, and four characters must be there: "read COM2" gives COM2, while
  // "open" or "open COM3" gives an empty text.
  size_t at = operation.find("COM");
  if (at == std::string::npos || at + 4 > operation.size()) return {};
  std::string port = operation.substr(at, 4);
  return port == "COM1" || port == "COM2" ? port : std::string();
}

// The number of the first line that ends in LF alone, or 0.
int firstLfOnlyLine(const std::string& bytes) {
  int line = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == 0 || bytes[i - 1] != '\r') return line;
    ++line;
  }
  return 0;
}

// Counts CR LF pairs, plus one for text after the last pair: "a\r\nb" gives 2, "a\r\n" gives 1,
// empty bytes give 0.
int lineCount(const std::string& bytes) {
  int lines = 0;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) ++lines;
  if (start < bytes.size()) ++lines;
  return lines;
}

// The items the reader finds, up to the 22 it needs; and the first numeric
// item beyond the number range, if any.
struct ItemScan {
  int items = 0;
  int overflowItem = 0;
  std::string overflowText;
};

ItemScan scanItems(const std::string& bytes) {
  ItemScan scan;
  ConfigReader reader(bytes);
  try {
    while (scan.items < kConfigItems) {
      std::string item = reader.readItem();
      // Counted only after the read succeeded, so when the reader throws at the end of the bytes,
      // the count is of complete items.
      ++scan.items;
      const int n = scan.items;
      if ((n == 9 || n == 11 || n == 13 || n == 21) && scan.overflowItem == 0) {
        // The inner catch keeps an overflow from ending the scan: the item still counts and the
        // reader goes on to the next. Only the first such item is remembered.
        try {
          parseNumber(item);
        } catch (const OperationError&) {
          scan.overflowItem = n;
          scan.overflowText = item.substr(0, 40);
        }
      }
    }
  } catch (const OperationError&) {
  }
  return scan;
}

}  // namespace

std::string startDetails(const DeviceSettings& devices, const RecorderConfig& config,
                         bool configRead) {
  std::string text = std::string("FIXLOG ") + FIXLOG_VERSION + "; " + deviceText(devices);
  text += "; ";
  text += configRead ? configText(config) : std::string("FIXLOG.CFG not usable");
  return text;
}

std::string failureExplanation(const DeviceSettings& devices, const IntakeState& intake,
                               const OperationError& failure) {
  const std::string port = portOf(failure.operation());
  if (!failure.detail().empty()) {
    // A detail stands alone when no port is involved or when it already opens with "COM1 is " or
    // "COM2 is "; a prefix would otherwise appear twice.
    if (port.empty() || failure.detail().rfind(port + " is ", 0) == 0) return failure.detail();
    const std::string& path = port == "COM1" ? devices.com1 : devices.com2;
    // A network port names its URL in the detail already.
    if (!path.empty() && failure.detail().rfind(path + ": ", 0) == 0) {
      return port + " is " + failure.detail();
    }
    return port + " is " + path + ": " + failure.detail();
  }
  if (!failure.operation().empty()) return failure.operation() + ": " + failure.message();
  // Reached only when the failure carries neither detail nor operation, so the sentence in hand is
  // the best clue left. It is cut at 100 characters to keep the line short.
  if (!intake.lastSentenceId.empty()) {
    return failure.message() + " after the sentence " +
           quoted((intake.lastSentenceId + intake.sentenceBody).substr(0, 100));
  }
  return failure.message();
}

// With the message "Disk full", the operation "write SURVEY.000" and no detail, this gives: "Disk
// full" in write SURVEY.000: write SURVEY.000: Disk full.
std::string failureDetails(const DeviceSettings& devices, const IntakeState& intake,
                           const OperationError& failure) {
  std::string text = quoted(failure.message());
  if (!failure.operation().empty()) text += " in " + failure.operation();
  return text + ": " + failureExplanation(devices, intake, failure);
}

std::string badConfigReason(const OperationError& failure, const std::string* bytes) {
  if (!bytes) {
    if (failure.message() == failure::kFileNotFound) {
      return "FIXLOG.CFG is not in the working directory";
    }
    return failure.detail().empty() ? "FIXLOG.CFG: " + failure.message() : failure.detail();
  }
  const ItemScan scan = scanItems(*bytes);
  // Both must hold: the failure is an overflow and the scan found an item that overflows.
  // Otherwise the checks below look for another reason.
  if (failure.message() == failure::kOverflow && scan.overflowItem != 0) {
    return "FIXLOG.CFG item " + std::to_string(scan.overflowItem) + " " +
           quoted(scan.overflowText) + " is beyond the number range";
  }
  if (scan.items < kConfigItems) {
    // Must come before the line count, which knows only CR LF: 22 lines ending in LF alone would
    // count as one line, and the message would hide the real cause.
    if (int line = firstLfOnlyLine(*bytes); line != 0) {
      return "FIXLOG.CFG line " + std::to_string(line) +
             " ends in LF only: lines must end in CR LF";
    }
    const int lines = lineCount(*bytes);
    if (lines < kConfigItems) {
      return "FIXLOG.CFG has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
             ", 22 items are needed";
    }
    // Here there are at least 22 lines but fewer items, so some item took up more than one line.
    return "FIXLOG.CFG holds " + std::to_string(scan.items) +
           " items, 22 are needed (does a quoted value run over several lines?)";
  }
  if (!failure.detail().empty()) return failure.detail();  // a value out of range
  return "FIXLOG.CFG: " + failure.message();
}

}  // namespace fixlog
