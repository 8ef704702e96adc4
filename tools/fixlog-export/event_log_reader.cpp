/*
 * Splits the event log into lines and takes each apart from the front: two stamps, a name, and the
 * remainder as details. Lines that do not fit are skipped without a report.
 */
#include "event_log_reader.h"

namespace fixlog::exporter {
namespace {

bool digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Checks nothing itself: clockTime tests both characters with digits() first.
int number(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// «HH:MM:SS» with a real time of day.
bool clockTime(std::string_view text, TimeOfDay& time) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !digits(text, 0, 2) ||
      !digits(text, 3, 2) || !digits(text, 6, 2)) {
    return false;
  }
  time = {number(text, 0), number(text, 3), number(text, 6)};
  return time.hour < 24 && time.minute < 60 && time.second < 60;
}

// Shortens `rest` past the word and one blank, so calls must follow the field order; two blanks
// together yield an empty word.
std::string_view nextWord(std::string_view& rest) {
  const size_t space = rest.find(' ');
  const std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return word;
}

}  // namespace

std::vector<LogEvent> parseEventLog(std::string_view bytes) {
  std::vector<LogEvent> events;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view rest = bytes.substr(at, end - at);
    // Without a final LF this is size + 1, which still ends the loop.
    at = end + 1;
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    const std::string_view utc = nextWord(rest);
    const std::string_view clock = nextWord(rest);
    const std::string_view name = nextWord(rest);
    LogEvent event;
    // The shortest stamp accepted, as 2026-12-24T02:45:03Z, has 20 characters; testing the length
    // first keeps back() and utc[10] in range.
    if (utc.size() < 20 || utc.back() != 'Z' || !digits(utc, 0, 4) || utc[10] != 'T' ||
        !clockTime(clock, event.clock) || name.empty()) {
      continue;
    }
    event.machineUtc = utc;
    event.name = name;
    event.details = rest;
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace fixlog::exporter
