#pragma once

#include <string>
#include <string_view>

#include "acquisition/sentence_intake.h"
#include "recorder/recorder.h"

namespace fixlog {

// The body the time record reads for the sampled time sentence (in ZDA's
// form from intake): when the time is the position sentence's own, which
// carries no date, the computer's date goes in.
std::string timeRecordBody(Recorder& recorder, std::string_view body);

// Whether a time sentence carries a time of day and a date: one that does not
// (a receiver before it knows the time, a leap second) is noise.
bool acceptTime(Recorder& recorder, std::string_view body);

inline constexpr int64_t kMissingTimeHintMicros = 30'000'000;
inline constexpr std::string_view kMissingTimeHint =
    "No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG.DEV";
// The hint for a POSITION named in FIXLOG.DEV that the receiver does not send.
std::string missingPositionHint(PositionSentence position);

// Hears of every line intake reads. While ZDA is the time sentence (TIME =
// ZDA), or POSITION names a sentence, and lines keep arriving for 30 seconds
// without it, shows the hint on row 17.
void watchTimeSentence(Recorder& recorder, SentenceKind kind);
// With the position sentence's own time (no ZDA, no RMC), row 17 says the
// date is the computer's.
void noteTimeChoice(Recorder& recorder, const SentenceChoiceState& choice);
// A time record clears the hint.
void clearMissingTimeHint(Recorder& recorder);

}  // namespace fixlog
