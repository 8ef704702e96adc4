#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/sentence_choice.h"
#include "platform/time_source.h"
#include "receiver/channel.h"
#include "state/recorder_state.h"

namespace fixlog {

enum class SentenceKind { position, time, other };

// Where the sentence of a received line starts: at its last "$" or "!" that
// a sentence address (talker and type, or proprietary "P...") and a comma
// follow. 0 when none does: the line is then taken as it came.
size_t sentenceStart(std::string_view line);

// A received line cut where its sentence starts, and a leading LF removed.
std::string cutLine(std::string line);
// A cut line normalised: the talker becomes "GP", so any two-letter talker
// reads alike. A line of fewer than three characters (the last one or two of
// a sentence cut when the port opened) is returned as it is: it can be no
// sentence the recorder uses.
std::string withTalkerRewritten(std::string line);

// One line from the receiver, cut and normalised.
std::string readSentence(Channel& channel);

// By the sentences in use: the position sentence a position, the time
// sentence a time (one that is both, a position), any other line other.
SentenceKind classifySentence(std::string_view line, const SentenceChoiceState& inUse);

// Which sentences play position and time, who hears of every line read (with
// its kind), and whether a position or time sentence's body is one to use:
// one refused is dropped like any other line.
struct IntakeRules {
  ConfiguredSentences sentences{PositionSentence::gll, TimeSentence::zda};
  std::function<void(SentenceKind)> onLine;
  std::function<bool(SentenceKind, std::string_view body)> usable;
  // Hears every normalised line itself, before its kind is known.
  std::function<void(std::string_view)> onSentence = {};
  // Hears of the sentences in use once chosen, and of each change after.
  std::function<void(const SentenceChoiceState&)> onChoice = {};
};

// Reads until a usable position or time sentence arrives, dropping every
// other line; sets sentenceBody and lastSentenceId. A position's body is in
// GLL's form whichever sentence gave it, a time's in ZDA's (without a date
// when the position sentence's own time is the time). A sentence that is both
// gives its position first and its time at the next call.
SentenceKind readRecognisedSentence(Channel& channel, IntakeState& intake,
                                    const IntakeRules& rules = {});

// As readRecognisedSentence, but without waiting: from the lines ready now
// (Channel::takeLine), and giving up after a line of another kind once
// `deadlineMicros` on `time`'s monotonic clock has come. Nothing when none
// is a usable position or time sentence.
std::optional<SentenceKind> takeRecognisedSentence(Channel& channel, IntakeState& intake,
                                                   const IntakeRules& rules, TimeSource& time,
                                                   int64_t deadlineMicros);

// Takes one line on entry to the acquisition loop, without waiting (false
// when no line is ready); only the rules' listener hears of it (with its
// kind). lastSentenceId empties.
bool takeEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules);

}  // namespace fixlog
