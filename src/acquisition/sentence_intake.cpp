#include "acquisition/sentence_intake.h"

#include <algorithm>

namespace fixlog {
namespace {

constexpr size_t kIdLength = 7;  // "$GPGLL," and "$GPZDA,"

bool addressCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a sentence address and its comma follow the "$" or "!" at `at`: a
// talker and a type (five characters), or a proprietary "P" and a maker's
// code of three characters or more.
bool addressFollows(std::string_view line, size_t at) {
  size_t end = at + 1;
  while (end < line.size() && addressCharacter(line[end])) ++end;
  if (end >= line.size() || line[end] != ',') return false;
  const size_t length = end - at - 1;
  return length == 5 || (length >= 4 && line[at + 1] == 'P');
}

std::string normalised(std::string line) {
  // A binary frame, or a sentence cut short by the next one, goes.
  line.erase(0, sentenceStart(line));
  if (!line.empty() && line.front() == '\n') line.erase(0, 1);
  // The tail of a sentence cut when the port opened: noise, of kind other.
  if (line.size() < 3) return line;
  // The talker's two letters are replaced whatever they are.
  line[1] = 'G';
  line[2] = 'P';
  return line;
}

int64_t timeLeft(TimeSource& time, int64_t deadlineMicros) {
  return std::max<int64_t>(0, deadlineMicros - time.monotonicMicros());
}

}  // namespace

size_t sentenceStart(std::string_view line) {
  for (size_t at = line.find_last_of("$!"); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : line.find_last_of("$!", at - 1)) {
    if (addressFollows(line, at)) return at;
  }
  return 0;
}

std::string readSentence(Channel& channel) {
  return normalised(channel.readLine());
}

SentenceKind classifySentence(std::string_view line, std::string_view timeId) {
  std::string_view id = line.substr(0, kIdLength);
  if (id == "$GPGLL,") return SentenceKind::position;
  if (id == timeId) return SentenceKind::time;
  return SentenceKind::other;
}

SentenceKind readRecognisedSentence(Channel& channel, IntakeState& intake,
                                    const IntakeRules& rules) {
  for (;;) {
    std::string line = readSentence(channel);
    if (rules.onSentence) rules.onSentence(line);
    SentenceKind kind = classifySentence(line, rules.timeId);
    if (rules.onLine) rules.onLine(kind);
    if (kind == SentenceKind::other) continue;
    std::string body = line.substr(kIdLength);
    if (rules.usable && !rules.usable(kind, body)) continue;
    intake.sentenceBody = std::move(body);
    intake.lastSentenceId = line.substr(0, kIdLength);
    return kind;
  }
}

std::optional<SentenceKind> readRecognisedSentenceUntil(Channel& channel, IntakeState& intake,
                                                        const IntakeRules& rules, TimeSource& time,
                                                        int64_t deadlineMicros, bool keyWakes) {
  for (;;) {
    std::optional<std::string> read = channel.readLineFor(timeLeft(time, deadlineMicros), keyWakes);
    if (!read) return std::nullopt;
    std::string line = normalised(std::move(*read));
    if (rules.onSentence) rules.onSentence(line);
    SentenceKind kind = classifySentence(line, rules.timeId);
    if (rules.onLine) rules.onLine(kind);
    if (kind == SentenceKind::other) {
      // Lines of other kinds do not hold the pass past its deadline.
      if (time.monotonicMicros() >= deadlineMicros) return std::nullopt;
      continue;
    }
    std::string body = line.substr(kIdLength);
    if (rules.usable && !rules.usable(kind, body)) {
      if (time.monotonicMicros() >= deadlineMicros) return std::nullopt;
      continue;
    }
    intake.sentenceBody = std::move(body);
    intake.lastSentenceId = line.substr(0, kIdLength);
    return kind;
  }
}

bool readEntrySentenceUntil(Channel& channel, IntakeState& intake, const IntakeRules& rules,
                            TimeSource& time, int64_t deadlineMicros, bool keyWakes) {
  std::optional<std::string> read = channel.readLineFor(timeLeft(time, deadlineMicros), keyWakes);
  if (!read) return false;
  const std::string line = normalised(std::move(*read));
  if (rules.onSentence) rules.onSentence(line);
  SentenceKind kind = classifySentence(line, rules.timeId);
  if (rules.onLine) rules.onLine(kind);
  intake.lastSentenceId.clear();
  return true;
}

void readEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules) {
  const std::string line = readSentence(channel);
  if (rules.onSentence) rules.onSentence(line);
  SentenceKind kind = classifySentence(line, rules.timeId);
  if (rules.onLine) rules.onLine(kind);
  intake.lastSentenceId.clear();
}

}  // namespace fixlog
