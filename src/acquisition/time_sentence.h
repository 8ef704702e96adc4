#pragma once

#include <string>
#include <string_view>

#include "acquisition/sentence_intake.h"
#include "recorder/recorder.h"

namespace fixlog {

// The body the time record reads for the sampled time sentence (in ZDA's
// form from intake): when the time is the position sentence's own, which
// carries no date, the computer's date goes in.
std::string timeRecordBody(const IntakeState& intake, Clock& clock, std::string_view body);

// Whether a time sentence carries a time of day and a date: one that does not
// (a receiver before it knows the time, a leap second) is noise.
bool acceptTime(const IntakeState& intake, Clock& clock, std::string_view body);

inline constexpr int64_t kMissingTimeHintMicros = 30'000'000;
// Lines further apart than this stopped and came again.
inline constexpr int64_t kLineStallMicros = 3'000'000;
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
void noteTimeChoice(NoticeLine& notices, const SentenceChoiceState& choice);
// A time record clears the hint.
void clearMissingTimeHint(NoticeLine& notices);

// Hears every normalised line intake reads and follows the receiver's time
// of day in those that carry it (GLL, GGA, RMC, GNS, ZDA). A jump of more than a
// few epochs (at least kGapSeconds) between two lines heard close together,
// while the port stayed open, means lines were lost between receiver and
// program (the program was stopped, the computer suspended; the system's
// buffer gave back what it held, then the stream went on from now): the log
// gets a `gap` event with its length and row 17 says so, and the missing time
// sentence's watch does not count it. A receiver that fell quiet and came
// back is no gap: its time moved on as the program's did.
void watchReceiverTime(Recorder& recorder, std::string_view line);
inline constexpr double kGapSeconds = 2.0;

}  // namespace fixlog
