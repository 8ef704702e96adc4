#pragma once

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

// By the first seven characters: "$GPGLL," a position, "$GPZDA," a time.
SentenceKind classifySentence(std::string_view line);

// Reads until a position or time sentence arrives, dropping every other line;
// sets sentenceBody and lastSentenceId.
SentenceKind readRecognisedSentence(Channel& channel, RecorderState& state);

// Reads one line on entry to the acquisition loop; only its kind is kept, in
// entryKind (0 position, 1 time, unchanged otherwise). lastSentenceId empties.
void readEntrySentence(Channel& channel, RecorderState& state);

}  // namespace fixlog
