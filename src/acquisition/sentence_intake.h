#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "state/recorder_state.h"

namespace fixlog {

enum class SentenceKind { position, time, other };

// One line from the receiver, normalised: a leading LF (left by the CR LF of
// the line before) is removed and the talker becomes "GP", so any two-letter
// talker reads alike. A line of fewer than three characters (the last one
// or two of a sentence cut when the port opened) is returned as it is: it
// can be no sentence the recorder uses.
std::string readSentence(Channel& channel);

// By the first seven characters: "$GPGLL," a position, the time sentence's
// identifier ("$GPZDA," unless FIXLOG.DEV names RMC) a time.
SentenceKind classifySentence(std::string_view line, std::string_view timeId = "$GPZDA,");

// Which sentence marks the time, and who hears of every line read (with its kind).
struct IntakeRules {
  std::string_view timeId = "$GPZDA,";
  std::function<void(SentenceKind)> onLine;
  // Hears every normalised line itself, before its kind is known.
  std::function<void(std::string_view)> onSentence = {};
};

// Reads until a position or time sentence arrives, dropping every other line;
// sets sentenceBody and lastSentenceId.
SentenceKind readRecognisedSentence(Channel& channel, IntakeState& intake,
                                    const IntakeRules& rules = {});

// Reads one line on entry to the acquisition loop; only the rules' listener
// hears of it (with its kind). lastSentenceId empties.
void readEntrySentence(Channel& channel, IntakeState& intake, const IntakeRules& rules = {});

}  // namespace fixlog
