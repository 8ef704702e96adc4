#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace fixlog {

// The sentence that gives the positions (POSITION in FIXLOG.DEV). `automatic`
// chooses from what the receiver sends; as the sentence in use it means none
// chosen yet.
enum class PositionSentence { automatic, gll, gga, rmc, gns };

// The sentence that carries the time (TIME in FIXLOG.DEV). `fix` is never
// configured: it is what `automatic` takes for a receiver that sends neither
// ZDA nor RMC, the position sentence's own UTC time with the computer's date.
enum class TimeSentence { automatic, zda, rmc, fix };

// The three letters of a position sentence ("GGA"); "auto" for automatic.
constexpr std::string_view positionName(PositionSentence sentence) {
  switch (sentence) {
    case PositionSentence::gll:
      return "GLL";
    case PositionSentence::gns:
      return "GNS";
    case PositionSentence::gga:
      return "GGA";
    case PositionSentence::rmc:
      return "RMC";
    case PositionSentence::automatic:
      break;
  }
  return "auto";
}

// "ZDA", "RMC", "auto", or for `fix` the position sentence's letters.
constexpr std::string_view timeName(TimeSentence time, PositionSentence position) {
  switch (time) {
    case TimeSentence::zda:
      return "ZDA";
    case TimeSentence::rmc:
      return "RMC";
    case TimeSentence::fix:
      return positionName(position);
    case TimeSentence::automatic:
      break;
  }
  return "auto";
}

// The sentence types intake tells apart, as bits of a set.
enum SentenceType : uint8_t {
  kGll = 1,
  kGns = 2,
  kGga = 4,
  kRmc = 8,
  kZda = 16,
};

// One epoch of the receiver as intake sees it: the UTC time its position
// sentences carry, the types it sent and the addresses (talker and type) it
// sent them under.
struct EpochSeen {
  std::string key;
  uint8_t types = 0;
  std::vector<std::string> addresses;
};

// A part (position or time) is played by one sentence an epoch. A receiver
// that sends it from several talkers gives the combined talker GN's: the
// epoch before shows whether GN comes besides the others.
struct PartTaken {
  std::string epoch;      // the epoch whose sentence was taken
  std::string talker;     // the talker it came from
  std::string seenEpoch;  // the epoch of the talkers seen below
  bool seenCombined = false, seenOther = false;
  bool bothLastEpoch = false;
};

// Which sentences intake takes as position and time (acquisition/sentence_choice).
struct SentenceChoiceState {
  PositionSentence position = PositionSentence::automatic;
  TimeSentence time = TimeSentence::automatic;
  // Until the position's sentence is chosen, the lines of the first epochs
  // wait here; the epochs ended so far (up to the two the choice takes) and
  // the types they sent.
  std::deque<std::string> held;
  int epochsEnded = 0;
  uint8_t typesSeen = 0;
  // The waiting epochs that lack the sentence chosen (the half epoch a port
  // opened in): the sentence that gives each one's position instead.
  struct StandIn {
    std::string epoch;
    uint8_t type = 0;
  };
  std::vector<StandIn> standIns;
  // Lines released from the hold, read before the receiver's next ones.
  std::deque<std::string> released;
  EpochSeen epoch;
  // The epochs in a row without the sentence in use (automatic only).
  int epochsWithoutPosition = 0;
  int epochsWithoutTime = 0;
  PartTaken positionTaken, timeTaken;
};

}  // namespace fixlog
