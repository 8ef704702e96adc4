#include "acquisition/sentence_intake.h"

#include <algorithm>

namespace fixlog {
namespace {

constexpr size_t kIdLength = 7;  // "$GPGLL," and "$GPZDA,"

std::string normalised(std::string line) {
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
    SentenceKind kind = classifySentence(line, rules.timeId);
    if (rules.onLine) rules.onLine(kind);
    if (kind == SentenceKind::other) continue;
    intake.sentenceBody = line.substr(kIdLength);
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
    SentenceKind kind = classifySentence(line, rules.timeId);
    if (rules.onLine) rules.onLine(kind);
    if (kind == SentenceKind::other) {
      // Lines of other kinds do not hold the pass past its deadline.
      if (time.monotonicMicros() >= deadlineMicros) return std::nullopt;
      continue;
    }
    intake.sentenceBody = line.substr(kIdLength);
    intake.lastSentenceId = line.substr(0, kIdLength);
    return kind;
  }
}

bool readEntrySentenceUntil(Channel& channel, IntakeState& intake, const IntakeRules& rules,
                            TimeSource& time, int64_t deadlineMicros, bool keyWakes) {
  std::optional<std::string> read = channel.readLineFor(timeLeft(time, deadlineMicros), keyWakes);
  if (!read) return false;
  SentenceKind kind = classifySentence(normalised(std::move(*read)), rules.timeId);
  if (rules.onLine) rules.onLine(kind);
  intake.lastSentenceId.clear();
  return true;
}

void readEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules) {
  SentenceKind kind = classifySentence(readSentence(channel), rules.timeId);
  if (rules.onLine) rules.onLine(kind);
  intake.lastSentenceId.clear();
}

}  // namespace fixlog
