#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time_source.h"
#include "serial/channel.h"
#include "state/recorder_state.h"

namespace fixlog {

enum class SentenceKind { position, time, other };

// Where the sentence of a received line starts: at its last "$" or "!" that
// a sentence address (talker and type, or proprietary "P...") and a comma
// follow. 0 when none does: the line is then taken as it came.
size_t sentenceStart(std::string_view line);

// One line from the receiver, normalised: what comes before its sentence's
// start is dropped, a leading LF is removed and the talker becomes "GP", so
// any two-letter talker reads alike. A line of fewer than three characters (the last one
// or two of a sentence cut when the port opened) is returned as it is: it
// can be no sentence the recorder uses.
std::string readSentence(Channel& channel);

// By the first seven characters: "$GPGLL," a position, the time sentence's
// identifier ("$GPZDA," unless FIXLOG.DEV names RMC) a time.
SentenceKind classifySentence(std::string_view line, std::string_view timeId = "$GPZDA,");

// Which sentence marks the time, who hears of every line read (with its
// kind), and whether a position or time sentence's body is one to use: one
// refused is dropped like any other line.
struct IntakeRules {
  std::string_view timeId = "$GPZDA,";
  std::function<void(SentenceKind)> onLine;
  std::function<bool(SentenceKind, std::string_view body)> usable;
  // Hears every normalised line itself, before its kind is known.
  std::function<void(std::string_view)> onSentence = {};
};

// Reads until a usable position or time sentence arrives, dropping every
// other line; sets sentenceBody and lastSentenceId.
SentenceKind readRecognisedSentence(Channel& channel, IntakeState& intake,
                                    const IntakeRules& rules = {});

// As readRecognisedSentence, but gives up at `deadlineMicros` on `time`'s
// monotonic clock, or when `keyWakes` and a key is typed: nothing then.
std::optional<SentenceKind> readRecognisedSentenceUntil(Channel& channel, IntakeState& intake,
                                                        const IntakeRules& rules, TimeSource& time,
                                                        int64_t deadlineMicros, bool keyWakes);

// Reads one line on entry to the acquisition loop; only the rules' listener
// hears of it (with its kind). lastSentenceId empties.
void readEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules = {});
// As readEntrySentence, giving up at the deadline or, when `keyWakes`, a key:
// false then.
bool readEntrySentenceUntil(Channel& channel, IntakeState& intake, const IntakeRules& rules,
                            TimeSource& time, int64_t deadlineMicros, bool keyWakes);

}  // namespace fixlog
