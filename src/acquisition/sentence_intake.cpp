#include "acquisition/sentence_intake.h"

#include <algorithm>

#include "acquisition/receiver_fields.h"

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

// The three letters of a normalised line's sentence type; empty when it has
// no "$GP" address and comma.
std::string_view typeOf(std::string_view line) {
  if (line.size() < kIdLength || line[6] != ',' || line.substr(0, 3) != "$GP") return {};
  return line.substr(3, 3);
}

// Lets the choice hear a line, and the rules' listener hear of a change.
template <typename Hear>
void hearChoosing(IntakeState& intake, const IntakeRules& rules, Hear hear) {
  const PositionSentence position = intake.choice.position;
  const TimeSentence time = intake.choice.time;
  const bool made = choiceMade(intake.choice);
  hear();
  if (!choiceMade(intake.choice) || !rules.onChoice) return;
  if (!made || intake.choice.position != position || intake.choice.time != time) {
    rules.onChoice(intake.choice);
  }
}

// A read from the receiver. When it fails while lines wait for the choice,
// those lines are read first and the failure comes after them: a receiver
// unplugged in its first epochs loses none of them.
template <typename Read>
auto readOrRelease(IntakeState& intake, const IntakeRules& rules, Read read) -> decltype(read()) {
  if (intake.failureAfterWaiting) {
    std::exception_ptr failure = intake.failureAfterWaiting;
    intake.failureAfterWaiting = nullptr;
    std::rethrow_exception(failure);
  }
  try {
    return read();
  } catch (...) {
    bool released = false;
    hearChoosing(intake, rules, [&] { released = chooseWithWhatCame(intake.choice); });
    if (!released) throw;
    intake.failureAfterWaiting = std::current_exception();
    return {};
  }
}

// A received line, heard by the choice as it arrives; it waits there, or
// goes on to be read.
void arrive(IntakeState& intake, const IntakeRules& rules, std::string received) {
  hearChoosing(intake, rules,
               [&] { hearArrival(intake.choice, rules.sentences, cutLine(std::move(received))); });
}

// The time a sentence gives, in ZDA's form.
std::string timeBodyOf(const SentenceChoiceState& choice, std::string_view type,
                       std::string_view body) {
  if (choice.time == TimeSentence::rmc) return zdaBodyFromRmc(body);
  if (choice.time == TimeSentence::fix) return zdaBodyFromFix(gllFormBody(type, body));
  return std::string(body);
}

std::optional<SentenceKind> deliver(IntakeState& intake, SentenceKind kind, std::string body,
                                    std::string_view id) {
  intake.sentenceBody = std::move(body);
  intake.lastSentenceId = std::string(id);
  intake.lastWasTime = kind == SentenceKind::time;
  return kind;
}

// The time of a sentence whose position came before it.
std::optional<SentenceKind> dueTime(IntakeState& intake, const IntakeRules& rules) {
  intake.timeDue = false;
  if (rules.usable && !rules.usable(SentenceKind::time, intake.dueTimeBody)) return std::nullopt;
  return deliver(intake, SentenceKind::time, std::move(intake.dueTimeBody), intake.lastSentenceId);
}

// A line the choice let go: the part it plays, if it plays one and its body
// is one to use.
std::optional<SentenceKind> take(IntakeState& intake, const IntakeRules& rules,
                                 const std::string& cut) {
  const std::string line = withTalkerRewritten(cut);
  if (rules.onSentence) rules.onSentence(line);
  const std::string_view type = typeOf(line);
  const std::string_view body =
      type.empty() ? std::string_view{} : std::string_view(line).substr(kIdLength);
  const SentenceParts parts =
      type.empty() ? SentenceParts{} : partsOf(intake.choice, cut.substr(1, 2), type, body);
  const SentenceKind kind = parts.position ? SentenceKind::position
                            : parts.time   ? SentenceKind::time
                                           : SentenceKind::other;
  if (rules.onLine) rules.onLine(kind);
  if (kind == SentenceKind::other) return std::nullopt;
  const std::string_view id = std::string_view(line).substr(0, kIdLength);
  if (!parts.position) {
    std::string time = timeBodyOf(intake.choice, type, body);
    if (rules.usable && !rules.usable(SentenceKind::time, time)) return std::nullopt;
    return deliver(intake, SentenceKind::time, std::move(time), id);
  }
  std::string position = gllFormBody(type, body);
  if (parts.time) {
    intake.timeDue = true;
    intake.dueTimeBody = timeBodyOf(intake.choice, type, body);
  }
  if (rules.usable && !rules.usable(SentenceKind::position, position)) {
    if (!intake.timeDue) return std::nullopt;
    intake.lastSentenceId = std::string(id);
    return dueTime(intake, rules);
  }
  return deliver(intake, SentenceKind::position, std::move(position), id);
}

// The next recognised sentence among what is due and what the choice let go;
// nothing when those run out first. `expired` says whether to stop early.
template <typename Expired>
std::optional<SentenceKind> takeWaiting(IntakeState& intake, const IntakeRules& rules,
                                        Expired expired, bool& stop) {
  if (intake.timeDue) {
    if (std::optional<SentenceKind> time = dueTime(intake, rules)) return time;
  }
  while (!intake.choice.released.empty()) {
    const std::string cut = std::move(intake.choice.released.front());
    intake.choice.released.pop_front();
    if (std::optional<SentenceKind> kind = take(intake, rules, cut)) return kind;
    if (expired()) {
      stop = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

size_t sentenceStart(std::string_view line) {
  for (size_t at = line.find_last_of("$!"); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : line.find_last_of("$!", at - 1)) {
    if (addressFollows(line, at)) return at;
  }
  return 0;
}

std::string cutLine(std::string line) {
  // A binary frame, or a sentence cut short by the next one, goes.
  line.erase(0, sentenceStart(line));
  if (!line.empty() && line.front() == '\n') line.erase(0, 1);
  return line;
}

std::string withTalkerRewritten(std::string line) {
  // The tail of a sentence cut when the port opened: noise, of kind other.
  if (line.size() < 3) return line;
  // The talker's two letters are replaced whatever they are.
  line[1] = 'G';
  line[2] = 'P';
  return line;
}

std::string readSentence(Channel& channel) {
  return withTalkerRewritten(cutLine(channel.readLine()));
}

SentenceKind classifySentence(std::string_view line, const SentenceChoiceState& inUse) {
  const SentenceParts parts = partsInUse(inUse, typeOf(line));
  return parts.position ? SentenceKind::position
         : parts.time   ? SentenceKind::time
                        : SentenceKind::other;
}

SentenceKind readRecognisedSentence(Channel& channel, IntakeState& intake,
                                    const IntakeRules& rules) {
  for (;;) {
    bool stop = false;
    if (std::optional<SentenceKind> kind = takeWaiting(
            intake, rules, [] { return false; }, stop)) {
      return *kind;
    }
    std::string line = readOrRelease(intake, rules, [&channel] { return channel.readLine(); });
    if (!intake.failureAfterWaiting) arrive(intake, rules, std::move(line));
  }
}

std::optional<SentenceKind> takeRecognisedSentence(Channel& channel, IntakeState& intake,
                                                   const IntakeRules& rules, TimeSource& time,
                                                   int64_t deadlineMicros) {
  // Lines of other kinds do not hold the pass past its deadline.
  auto expired = [&time, deadlineMicros] { return time.monotonicMicros() >= deadlineMicros; };
  for (;;) {
    bool stop = false;
    if (std::optional<SentenceKind> kind = takeWaiting(intake, rules, expired, stop)) return kind;
    if (stop) return std::nullopt;
    std::optional<std::string> read =
        readOrRelease(intake, rules, [&channel] { return channel.takeLine(); });
    if (intake.failureAfterWaiting) continue;
    if (!read) return std::nullopt;
    arrive(intake, rules, std::move(*read));
    // A line the choice holds back ends the wait as a dropped one does.
    if (intake.choice.released.empty() && !intake.timeDue && expired()) return std::nullopt;
  }
}

namespace {

void enter(IntakeState& intake, const IntakeRules& rules, std::string received) {
  const std::string cut = cutLine(std::move(received));
  hearChoosing(intake, rules, [&] { hearEntryLine(intake.choice, rules.sentences, cut); });
  const std::string line = withTalkerRewritten(cut);
  if (rules.onSentence) rules.onSentence(line);
  if (rules.onLine) rules.onLine(classifySentence(line, intake.choice));
  intake.lastSentenceId.clear();
  intake.lastWasTime = false;
}

}  // namespace

bool takeEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules) {
  std::optional<std::string> read = channel.takeLine();
  if (!read) return false;
  enter(intake, rules, std::move(*read));
  return true;
}

}  // namespace fixlog
