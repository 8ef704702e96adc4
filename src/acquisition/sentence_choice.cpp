#include "acquisition/sentence_choice.h"

#include <algorithm>

#include "acquisition/fix_quality.h"
#include "acquisition/receiver_fields.h"

namespace fixlog {

namespace {

// Lines a hold keeps at most: a receiver that never ends an epoch (one that
// sends none of the five sentences) is not held up longer.
constexpr size_t kMostHeld = 256;

// The epochs the choice waits for at most.
constexpr int kEpochsToChoose = 2;

uint8_t typeOf(PositionSentence sentence) {
  switch (sentence) {
    case PositionSentence::gll:
      return kGll;
    case PositionSentence::gns:
      return kGns;
    case PositionSentence::gga:
      return kGga;
    case PositionSentence::rmc:
      return kRmc;
    case PositionSentence::automatic:
      break;
  }
  return 0;
}

uint8_t typeOf(TimeSentence time, PositionSentence position) {
  switch (time) {
    case TimeSentence::zda:
      return kZda;
    case TimeSentence::rmc:
      return kRmc;
    case TimeSentence::fix:
      return typeOf(position);
    case TimeSentence::automatic:
      break;
  }
  return 0;
}

// The best position sentence among `types`, in the order GLL, GNS, GGA, RMC.
PositionSentence bestPosition(uint8_t types) {
  if (types & kGll) return PositionSentence::gll;
  if (types & kGns) return PositionSentence::gns;
  if (types & kGga) return PositionSentence::gga;
  if (types & kRmc) return PositionSentence::rmc;
  return PositionSentence::automatic;
}

// ZDA, else RMC, else the position's own time. Not a GLL's: a receiver of GLL
// without a time sentence has its records stamped by STAMP = position, its
// positions on one line as they always were.
TimeSentence bestTime(uint8_t types, PositionSentence position) {
  if (types & kZda) return TimeSentence::zda;
  if (types & kRmc) return TimeSentence::rmc;
  if (position != PositionSentence::automatic && position != PositionSentence::gll &&
      (types & typeOf(position))) {
    return TimeSentence::fix;
  }
  return TimeSentence::automatic;
}

// The order of preference; 0 for none.
int rankOf(PositionSentence sentence) {
  switch (sentence) {
    case PositionSentence::gll:
      return 4;
    case PositionSentence::gns:
      return 3;
    case PositionSentence::gga:
      return 2;
    case PositionSentence::rmc:
      return 1;
    case PositionSentence::automatic:
      break;
  }
  return 0;
}
int rankOf(TimeSentence time) {
  return time == TimeSentence::automatic ? 0 : 4 - static_cast<int>(time);
}

// The address of a line cut at its start: talker and type, "GNGGA"; empty when
// it has none of five letters and a comma.
std::string_view addressOf(std::string_view line) {
  if (line.size() < 7 || line[6] != ',') return {};
  return line.substr(1, 5);
}

}  // namespace

bool choiceMade(const SentenceChoiceState& choice) {
  return (choice.position != PositionSentence::automatic &&
          choice.time != TimeSentence::automatic) ||
         choice.epochsEnded >= kEpochsToChoose;
}

namespace {

void release(SentenceChoiceState& choice) {
  for (std::string& line : choice.held) choice.released.push_back(std::move(line));
  choice.held.clear();
}

// One part's choice after an epoch that sent `types`: a better sentence at
// once, another one only when the one in use has been missing long enough.
template <typename Sentence>
void revise(Sentence& inUse, Sentence best, uint8_t inUseType, uint8_t types, int& without) {
  if (best == Sentence::automatic) return;
  if (inUseType != 0 && (types & inUseType)) {
    without = 0;
  } else {
    ++without;
  }
  if (rankOf(best) > rankOf(inUse) || without >= kEpochsBeforeGivingUp) {
    inUse = best;
    without = 0;
  }
}

// The waiting epochs without the sentence chosen (the half epoch after the
// port opened) take their position from the best one they sent, so their fix
// is not lost. Not for GLL: a receiver of GLL is recorded from GLL alone.
void findStandIns(SentenceChoiceState& choice) {
  const uint8_t chosen = typeOf(choice.position);
  std::vector<SentenceChoiceState::StandIn> epochs;  // each epoch's types, in order
  for (const std::string& line : choice.held) {
    const std::string_view address = addressOf(line);
    const uint8_t type = address.empty() ? 0 : sentenceType(address.substr(2));
    if ((type & (kGns | kGga | kRmc)) == 0) continue;
    const std::string key = epochKey(utcTimeField(address.substr(2), line.substr(7)));
    if (key.empty()) continue;
    auto at =
        std::find_if(epochs.begin(), epochs.end(),
                     [&key](const SentenceChoiceState::StandIn& e) { return e.epoch == key; });
    if (at == epochs.end()) at = epochs.insert(epochs.end(), {key, 0});
    at->type |= type;
  }
  for (const SentenceChoiceState::StandIn& epoch : epochs) {
    if (epoch.type & chosen) continue;
    choice.standIns.push_back({epoch.epoch, typeOf(bestPosition(epoch.type))});
  }
}

// The first two epochs decide what a GLL or a ZDA has not: the first may be
// the half that came after the port opened.
void decide(SentenceChoiceState& choice) {
  if (choice.position == PositionSentence::automatic) {
    choice.position = bestPosition(choice.typesSeen);
    if (choice.position != PositionSentence::gll) findStandIns(choice);
  }
  if (choice.time == TimeSentence::automatic) {
    choice.time = bestTime(choice.typesSeen, choice.position);
  }
  choice.epochsEnded = kEpochsToChoose;
  release(choice);
}

void endEpoch(SentenceChoiceState& choice, const ConfiguredSentences& configured) {
  const uint8_t types = choice.epoch.types;
  if (choice.epochsEnded < kEpochsToChoose) {
    choice.typesSeen |= types;
    if (++choice.epochsEnded == kEpochsToChoose) decide(choice);
    return;
  }
  if (configured.position == PositionSentence::automatic) {
    revise(choice.position, bestPosition(types), typeOf(choice.position), types,
           choice.epochsWithoutPosition);
  }
  if (configured.time == TimeSentence::automatic) {
    if (choice.time == TimeSentence::fix && choice.position == PositionSentence::gll) {
      choice.time = TimeSentence::automatic;
    }
    revise(choice.time, bestTime(types, choice.position), typeOf(choice.time, choice.position),
           types, choice.epochsWithoutTime);
  }
}

// Follows the epochs; the type of the line, 0 for none of the five.
uint8_t follow(SentenceChoiceState& choice, const ConfiguredSentences& configured,
               std::string_view line) {
  // The configured parts need no choice.
  if (configured.position != PositionSentence::automatic) choice.position = configured.position;
  if (configured.time != TimeSentence::automatic) choice.time = configured.time;

  const std::string_view address = addressOf(line);
  const uint8_t type = address.empty() ? 0 : sentenceType(address.substr(2));
  if (type == 0) return 0;
  EpochSeen& epoch = choice.epoch;
  bool ends =
      std::find(epoch.addresses.begin(), epoch.addresses.end(), address) != epoch.addresses.end();
  // ZDA's time does not mark the epoch: some receivers stamp it seconds apart.
  const std::string key =
      type == kZda ? std::string() : epochKey(utcTimeField(address.substr(2), line.substr(7)));
  if (!key.empty() && !epoch.key.empty() && key != epoch.key) ends = true;
  if (ends) {
    endEpoch(choice, configured);
    epoch = EpochSeen{};
  }
  if (!key.empty()) epoch.key = key;
  epoch.types |= type;
  epoch.addresses.emplace_back(address);

  // A GLL and a ZDA are the best there is: no need to wait for the epoch's end.
  if (type == kGll && choice.position == PositionSentence::automatic) {
    choice.position = PositionSentence::gll;
  }
  // A ZDA is taken whenever it comes with the time left to the receiver, so
  // a receiver that sends one is timed as with TIME = ZDA.
  if (type == kZda && configured.time == TimeSentence::automatic) {
    choice.time = TimeSentence::zda;
    choice.epochsWithoutTime = 0;
  }
  if (choiceMade(choice)) release(choice);
  return type;
}

}  // namespace

SentenceChoiceState madeChoice(PositionSentence position, TimeSentence time) {
  SentenceChoiceState choice;
  choice.position = position;
  choice.time = time;
  return choice;
}

uint8_t sentenceType(std::string_view letters) {
  if (letters == "GLL") return kGll;
  if (letters == "GNS") return kGns;
  if (letters == "GGA") return kGga;
  if (letters == "RMC") return kRmc;
  if (letters == "ZDA") return kZda;
  return 0;
}

void hearArrival(SentenceChoiceState& choice, const ConfiguredSentences& configured,
                 std::string_view line) {
  const uint8_t type = follow(choice, configured, line);
  // While a part is open, what comes from the first GGA, RMC or GNS on waits:
  // the epoch's GLL or ZDA may follow it.
  const bool waits =
      !choiceMade(choice) && (!choice.held.empty() || (type & (kGns | kGga | kRmc)) != 0);
  if (!waits) {
    choice.released.emplace_back(line);
    return;
  }
  choice.held.emplace_back(line);
  if (choice.held.size() >= kMostHeld) {
    choice.typesSeen |= choice.epoch.types;
    decide(choice);
  }
}

bool chooseWithWhatCame(SentenceChoiceState& choice) {
  if (choice.held.empty()) return false;
  choice.typesSeen |= choice.epoch.types;
  decide(choice);
  return true;
}

void hearEntryLine(SentenceChoiceState& choice, const ConfiguredSentences& configured,
                   std::string_view line) {
  follow(choice, configured, line);
}

namespace {

// Whether this sentence plays its part in its epoch, and notes its talker.
bool takes(PartTaken& part, std::string_view talker, const std::string& epoch) {
  // A sentence without a time of its own cannot be matched: the part's own
  // rules (no fix, no time) decide on it.
  if (epoch.empty()) return true;
  if (epoch != part.seenEpoch) {
    part.bothLastEpoch = part.seenCombined && part.seenOther;
    part.seenEpoch = epoch;
    part.seenCombined = part.seenOther = false;
  }
  const bool combined = talker == "GN";
  (combined ? part.seenCombined : part.seenOther) = true;
  // Another talker's copy of the epoch taken. (The same talker's is taken
  // again: a receiver that repeats itself is recorded as it speaks.)
  if (part.epoch == epoch) return talker == part.talker;
  // GN came with this talker last epoch: GN's own follows.
  if (!combined && part.bothLastEpoch) return false;
  part.epoch = epoch;
  part.talker = std::string(talker);
  return true;
}

}  // namespace

SentenceParts partsInUse(const SentenceChoiceState& choice, std::string_view type) {
  const uint8_t bit = sentenceType(type);
  if (bit == 0) return {};
  return {bit == typeOf(choice.position), bit == typeOf(choice.time, choice.position)};
}

SentenceParts partsOf(SentenceChoiceState& choice, std::string_view talker, std::string_view type,
                      std::string_view body) {
  SentenceParts parts = partsInUse(choice, type);
  const uint8_t bit = sentenceType(type);
  if (!parts.position && !choice.standIns.empty() && (bit & (kGns | kGga | kRmc))) {
    const std::string epoch = epochKey(utcTimeField(type, body));
    auto standIn = std::find_if(
        choice.standIns.begin(), choice.standIns.end(),
        [&](const SentenceChoiceState::StandIn& s) { return s.epoch == epoch && s.type == bit; });
    if (standIn != choice.standIns.end()) {
      choice.standIns.erase(standIn);
      parts.position = takes(choice.positionTaken, talker, epoch);
    }
  }
  if (!parts.position && !parts.time) return parts;
  const std::string epoch = epochKey(utcTimeField(type, body));
  if (parts.position) parts.position = takes(choice.positionTaken, talker, epoch);
  if (parts.time) parts.time = takes(choice.timeTaken, talker, epoch);
  return parts;
}

}  // namespace fixlog
