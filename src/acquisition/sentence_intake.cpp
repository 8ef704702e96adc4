#include "acquisition/sentence_intake.h"

namespace fixlog {
namespace {

constexpr size_t kIdLength = 7;  // "$GPGLL," and "$GPZDA,"

}  // namespace

std::string readSentence(Channel& channel) {
  std::string line = channel.readLine();
  if (!line.empty() && line.front() == '\n') line.erase(0, 1);
  // The tail of a sentence cut when the port opened: noise, of kind other.
  if (line.size() < 3) return line;
  // The talker's two letters are replaced whatever they are.
  line[1] = 'G';
  line[2] = 'P';
  return line;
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
    intake.sentenceBody = line.substr(kIdLength);
    intake.lastSentenceId = line.substr(0, kIdLength);
    return kind;
  }
}

void readEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules) {
  const std::string line = readSentence(channel);
  if (rules.onSentence) rules.onSentence(line);
  SentenceKind kind = classifySentence(line, rules.timeId);
  if (rules.onLine) rules.onLine(kind);
  intake.lastSentenceId.clear();
}

}  // namespace fixlog
