#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/sentence_choice_state.h"

namespace fixlog {

// Which of the receiver's sentences play the position's and the time's part.
//
// POSITION and TIME name a sentence, or leave the choice to the receiver
// (auto): the position from GLL when the receiver sends GLL, else from the
// best it sends of GNS, GGA and RMC; the time from ZDA, else RMC, else the
// position sentence's own time. The choice waits for the receiver's first two
// epochs (a port opened mid-epoch gives half an epoch first), or only for a
// GLL and a ZDA when they come sooner, so a receiver that lists GGA or RMC
// before its GLL is still recorded from GLL; the lines of those epochs wait and
// are then read in their order. Afterwards each epoch may change it: a better
// sentence is taken at once, the one in use is given up only after
// kEpochsBeforeGivingUp epochs without it (a receiver reconfigured), so a
// sentence sent less often than the fixes (ZDA once a second, GGA ten times)
// is kept.
//
// An epoch is what the receiver says at one fix: a new one begins with a
// position sentence of another UTC time, or with a sentence whose talker and
// type the epoch has already sent.

inline constexpr int kEpochsBeforeGivingUp = 30;

// The configured sentences (FIXLOG.DEV).
struct ConfiguredSentences {
  PositionSentence position = PositionSentence::automatic;
  TimeSentence time = TimeSentence::automatic;
};

// Whether both parts are chosen, or the first epochs have told all they can.
bool choiceMade(const SentenceChoiceState& choice);

// A choice already made, nothing waiting.
SentenceChoiceState madeChoice(PositionSentence position, TimeSentence time);

// The type of a sentence by its three letters (GLL, GNS, GGA, RMC, ZDA); 0 for
// any other.
uint8_t sentenceType(std::string_view letters);

// Hears a line as it arrives, cut at its sentence's start with its talker as
// sent: follows the epochs and makes the choice. The line then waits in
// `choice.held` while the choice is still open, else goes to `choice.released`
// (where the lines that waited go too once it is made), from which intake reads.
void hearArrival(SentenceChoiceState& choice, const ConfiguredSentences& configured,
                 std::string_view line);
// When lines wait and the receiver's stream breaks off (a device error, the
// end of the input): the choice is made with what came, and the lines go to
// `released`. False when none waited.
bool chooseWithWhatCame(SentenceChoiceState& choice);
// Hears the loop-entry line: followed, never read.
void hearEntryLine(SentenceChoiceState& choice, const ConfiguredSentences& configured,
                   std::string_view line);

// The parts a line plays (`talker` as sent, `type` its three letters, `body`
// after the comma). One sentence an epoch plays each part: another talker's
// copy of the same epoch plays none, and where GN comes with other talkers,
// GN's is the one.
struct SentenceParts {
  bool position = false;
  bool time = false;
};
// The parts a sentence of this type plays in general, by the choice alone.
SentenceParts partsInUse(const SentenceChoiceState& choice, std::string_view type);
SentenceParts partsOf(SentenceChoiceState& choice, std::string_view talker, std::string_view type,
                      std::string_view body);

}  // namespace fixlog
