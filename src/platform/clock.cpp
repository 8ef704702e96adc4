#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "state/operation_error.h"

namespace fixlog {
namespace {

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one field of one or two digits at `pos`; nullopt when there is none.
std::optional<int> readField(std::string_view text, size_t& pos) {
  if (pos >= text.size() || !isDigit(text[pos])) return std::nullopt;
  int value = text[pos++] - '0';
  if (pos < text.size() && isDigit(text[pos])) value = value * 10 + (text[pos++] - '0');
  return value;
}

// The time of day of a set-time text in microseconds, or nullopt when the
// text is refused. A text may stop after the hours or the minutes; what it
// leaves out is 0. A separator must be followed by its field.
std::optional<int64_t> parseTimeOfDay(std::string_view text) {
  size_t pos = 0;
  int fields[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos == text.size()) break;
      if (text[pos] != ':' && text[pos] != '.') return std::nullopt;
      ++pos;
    }
    std::optional<int> field = readField(text, pos);
    if (!field) return std::nullopt;
    fields[i] = *field;
  }
  if (pos != text.size()) return std::nullopt;
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * kMicrosPerSecond;
}

}  // namespace

Clock::Clock(TimeSource& source) : source_(source) {}

int64_t Clock::nowMicros() {
  return source_.localMicros() + offsetMicros_;
}

std::string Clock::timeText() {
  return timeTextAt(nowMicros());
}

int64_t Clock::microsUntilTextChanges(int64_t clockMicros) {
  constexpr int64_t kSecond = 1'000'000;
  const int64_t intoSecond = (clockMicros % kSecond + kSecond) % kSecond;
  const int64_t untilChange = (kSecond * 3 / 2 - intoSecond) % kSecond;
  return untilChange == 0 ? kSecond : untilChange;
}

std::string Clock::timeTextAt(int64_t clockMicros) {
  // Half a second or more counts as the next second; the day wraps, so
  // 23:59:59.5 reads as midnight.
  int64_t seconds = floorDiv(clockMicros + kMicrosPerSecond / 2, kMicrosPerSecond);
  const int ofDay = static_cast<int>(seconds - floorDiv(seconds, 86'400) * 86'400);
  // Every pass of the loop shows the clock: two digits each, without printf.
  std::string text = "00:00:00";
  auto put = [&text](size_t at, int value) {
    text[at] = static_cast<char>('0' + value / 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  put(0, ofDay / 3600);
  put(3, ofDay / 60 % 60);
  put(6, ofDay % 60);
  return text;
}

std::string Clock::dateText() {
  CivilDate date = civilFromDays(floorDiv(nowMicros(), kMicrosPerDay));
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

void Clock::setTime(std::string_view text) {
  std::optional<int64_t> timeOfDay = parseTimeOfDay(text);
  if (!timeOfDay) {
    throw OperationError(failure::kIllegalFunctionCall, "set the clock",
                         "the time \"" + std::string(text) + "\" is not a time of day");
  }

  // The date the clock shows stays; only the time of day moves.
  int64_t target = floorDiv(nowMicros(), kMicrosPerDay) * kMicrosPerDay + *timeOfDay;
  if (systemSync_) {
    // The machine keeps UTC: the time shown less the receiver's hour offset.
    int64_t utc = target - std::llround(hourOffset_ * 3600.0 * kMicrosPerSecond);
    source_.setSystemUtcMicros(utc);  // a refusal leaves only our own clock set
  }
  // Taken after the machine's clock may have moved, so the clock shows the
  // time set whether or not the machine agreed, whatever its zone.
  offsetMicros_ = target - source_.localMicros();
}

void Clock::enableSystemSync(double hourOffset) {
  systemSync_ = true;
  hourOffset_ = hourOffset;
}

}  // namespace fixlog
