#include "acquisition/sentence_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/sentence_intake.h"
#include "state/operation_error.h"
#include "testing/fake_channel.h"

namespace fixlog {
namespace {

// One fix epoch's sentences at UTC 1845ss, the latitude's minutes telling the
// talkers apart where a test needs it.
std::string gga(int s, const char* talker = "GP", const char* lat = "4823.517") {
  return "$" + std::string(talker) + "GGA,1845" + (s < 10 ? "0" : "") + std::to_string(s) + ".00," +
         lat + ",N,12327.864,W,1,08,1.0,12.0,M,,M,,*47";
}
std::string rmc(int s, const char* talker = "GP") {
  return "$" + std::string(talker) + "RMC,1845" + (s < 10 ? "0" : "") + std::to_string(s) +
         ".00,A,4823.517,N,12327.864,W,0.4,93.1,211295,,,A*6B";
}
std::string gns(int s, const char* talker = "GN") {
  return "$" + std::string(talker) + "GNS,1845" + (s < 10 ? "0" : "") + std::to_string(s) +
         ".00,4823.517,N,12327.864,W,AAN,14,0.9,12.0,-17.0,,,V*00";
}
std::string gll(int s, const char* talker = "GP") {
  return "$" + std::string(talker) + "GLL,4823.517,N,12327.864,W,1845" + (s < 10 ? "0" : "") +
         std::to_string(s) + ".00,A,A*6B";
}
std::string zda(int s) {
  return std::string("$GPZDA,1845") + (s < 10 ? "0" : "") + std::to_string(s) +
         ".00,21,12,1995,00,00*7E";
}
const std::string kGsv = "$GPGSV,3,1,12,01,40,083,46*70";

// What intake gives for the lines, until they run out: «position GGA 184501
// 4823.517» (the sentence, the GLL form's time and latitude) or «time RMC 184501».
std::vector<std::string> readAll(const std::vector<std::string>& lines,
                                 ConfiguredSentences configured = {},
                                 std::vector<std::string>* choices = nullptr) {
  FakeChannel channel(lines);
  IntakeState intake;
  IntakeRules rules{configured, {}, {}};
  rules.onChoice = [choices](const SentenceChoiceState& choice) {
    if (choices) {
      choices->push_back(std::string(positionName(choice.position)) + "/" +
                         std::string(timeName(choice.time, choice.position)));
    }
  };
  std::vector<std::string> read;
  try {
    for (;;) {
      const SentenceKind kind = readRecognisedSentence(channel, intake, rules);
      const std::string& body = intake.sentenceBody;
      const std::string type = intake.lastSentenceId.substr(3, 3);
      if (kind == SentenceKind::position) {
        // GLL's form: latitude, N/S, longitude, E/W, time, ...
        const size_t time =
            body.find(',', body.find(',', body.find(',', body.find(',') + 1) + 1) + 1) + 1;
        read.push_back("position " + type + " " + body.substr(time, 6) + " " +
                       body.substr(0, body.find(',')));
      } else {
        read.push_back("time " + type + " " + body.substr(0, 6));
      }
    }
  } catch (const ProgramEnd&) {
  }
  return read;
}

using Reads = std::vector<std::string>;

// Whatever order the receiver lists its sentences in, a GLL gives the
// positions from the first epoch on and a ZDA the time; the others go.
TEST(SentenceChoice, AGllIsTheChoiceWhereverItStandsInTheEpoch) {
  const std::vector<std::vector<std::string>> streams = {
      {gga(1), rmc(1), kGsv, gll(1), zda(1), gga(2), rmc(2), gll(2), zda(2)},
      {rmc(1), gll(1), gga(1), zda(1), rmc(2), gll(2), gga(2), zda(2)},
      {zda(1), gns(1), gga(1), gll(1), zda(2), gns(2), gga(2), gll(2)},
  };
  for (const auto& stream : streams) {
    Reads read = readAll(stream);
    read.erase(std::remove_if(read.begin(), read.end(),
                              [](const std::string& r) { return r.starts_with("time"); }),
               read.end());
    EXPECT_EQ(read, (Reads{"position GLL 184501 4823.517", "position GLL 184502 4823.517"}))
        << stream.front();
  }
  EXPECT_EQ(readAll({gga(1), gll(1), zda(1), gga(2), gll(2), zda(2)}),
            (Reads{"position GLL 184501 4823.517", "time ZDA 184501",
                   "position GLL 184502 4823.517", "time ZDA 184502"}));
}

// A stream of GLL and ZDA waits for nothing: each line is read as it comes.
TEST(SentenceChoice, GllAndZdaAreTakenAsTheyCome) {
  for (const std::vector<std::string>& stream :
       {std::vector<std::string>{gll(1), zda(1)}, std::vector<std::string>{zda(1), gll(1)}}) {
    FakeChannel channel(stream);
    IntakeState intake;
    const IntakeRules rules{{}, {}, {}};
    readRecognisedSentence(channel, intake, rules);
    EXPECT_EQ(channel.reads, 1) << stream.front();
  }
}

// Without GLL: the best the receiver sends, GNS, then GGA, then RMC; the time
// from ZDA, else RMC, else the position sentence's own. The first two
// epochs wait for the choice and are then read in their order.
TEST(SentenceChoice, WithoutGllTheBestOfWhatTheReceiverSends) {
  struct Case {
    std::vector<std::string> stream;
    Reads read;
  };
  const Case cases[] = {
      {{rmc(1), gga(1), rmc(2), gga(2), rmc(3), gga(3)},
       {"time RMC 184501", "position GGA 184501 4823.517", "time RMC 184502",
        "position GGA 184502 4823.517", "time RMC 184503", "position GGA 184503 4823.517"}},
      {{gga(1), kGsv, rmc(1), zda(1), gga(2), rmc(2), zda(2), gga(3)},
       {"position GGA 184501 4823.517", "time ZDA 184501", "position GGA 184502 4823.517",
        "time ZDA 184502", "position GGA 184503 4823.517"}},
      {{gns(1), gga(1), rmc(1), gns(2), gga(2), rmc(2), gns(3)},
       {"position GNS 184501 4823.517", "time RMC 184501", "position GNS 184502 4823.517",
        "time RMC 184502", "position GNS 184503 4823.517"}},
      // RMC alone is both: its position, then its time.
      {{rmc(1), rmc(2), rmc(3)},
       {"position RMC 184501 4823.517", "time RMC 184501", "position RMC 184502 4823.517",
        "time RMC 184502", "position RMC 184503 4823.517", "time RMC 184503"}},
      // GGA alone: its own time (the computer's date goes in later).
      {{gga(1), kGsv, gga(2), gga(3)},
       {"position GGA 184501 4823.517", "time GGA 184501", "position GGA 184502 4823.517",
        "time GGA 184502", "position GGA 184503 4823.517", "time GGA 184503"}},
      // Opened mid-epoch: the GNS of the first whole epoch is the choice, and the half
      // epoch before it, which sent none, has its position from its GGA.
      {{gga(1), gns(2), gga(2), rmc(2), gns(3), gga(3), rmc(3), gns(4)},
       {"position GGA 184501 4823.517", "position GNS 184502 4823.517", "time RMC 184502",
        "position GNS 184503 4823.517", "time RMC 184503", "position GNS 184504 4823.517"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.stream), c.read) << c.stream.front();
}

TEST(SentenceChoice, TheConfiguredSentencesAreTakenWhateverElseComes) {
  const std::vector<std::string> stream = {gga(1), rmc(1), gll(1), zda(1), gga(2), rmc(2)};
  EXPECT_EQ(readAll(stream, {PositionSentence::gga, TimeSentence::rmc}),
            (Reads{"position GGA 184501 4823.517", "time RMC 184501",
                   "position GGA 184502 4823.517", "time RMC 184502"}));
  EXPECT_EQ(readAll(stream, {PositionSentence::rmc, TimeSentence::rmc}),
            (Reads{"position RMC 184501 4823.517", "time RMC 184501",
                   "position RMC 184502 4823.517", "time RMC 184502"}));
  EXPECT_EQ(readAll(stream, {PositionSentence::gll, TimeSentence::automatic}),
            (Reads{"position GLL 184501 4823.517", "time ZDA 184501"}));
}

// Several talkers in one epoch give one position and one time: GN's where
// GN comes besides the others (from the epoch after the first that showed
// it), else the first talker's.
TEST(SentenceChoice, OneSentenceAnEpochFromTheCombinedTalker) {
  struct Case {
    std::vector<std::string> stream;
    Reads read;
  };
  const Case cases[] = {
      {{gga(1, "GN", "4800.001"), gga(1, "GP", "4800.002"), gga(2, "GN", "4800.001"),
        gga(2, "GP", "4800.002"), gga(3, "GN", "4800.001"), gga(3, "GP", "4800.002"),
        gga(4, "GN", "4800.001")},
       {"position GGA 184501 4800.001", "time GGA 184501", "position GGA 184502 4800.001",
        "time GGA 184502", "position GGA 184503 4800.001", "time GGA 184503",
        "position GGA 184504 4800.001", "time GGA 184504"}},
      {{gga(1, "GP", "4800.002"), gga(1, "GN", "4800.001"), gga(2, "GP", "4800.002"),
        gga(2, "GN", "4800.001"), gga(3, "GP", "4800.002"), gga(3, "GN", "4800.001")},
       {"position GGA 184501 4800.002", "time GGA 184501", "position GGA 184502 4800.001",
        "time GGA 184502", "position GGA 184503 4800.001", "time GGA 184503"}},
      // GP and GL, no GN: the first.
      {{gga(1, "GP", "4800.002"), gga(1, "GL", "4800.003"), gga(2, "GP", "4800.002"),
        gga(2, "GL", "4800.003"), gga(3, "GP", "4800.002")},
       {"position GGA 184501 4800.002", "time GGA 184501", "position GGA 184502 4800.002",
        "time GGA 184502", "position GGA 184503 4800.002", "time GGA 184503"}},
      // GN stops, GP goes on alone.
      {{gga(1, "GN", "4800.001"), gga(2, "GN", "4800.001"), gga(3, "GP", "4800.002"),
        gga(4, "GP", "4800.002")},
       {"position GGA 184501 4800.001", "time GGA 184501", "position GGA 184502 4800.001",
        "time GGA 184502", "position GGA 184503 4800.002", "time GGA 184503",
        "position GGA 184504 4800.002", "time GGA 184504"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.stream), c.read) << c.stream.front();
}

// A receiver that breaks off while its first epochs wait for the choice: they
// are read with the choice they allow, then the failure comes.
TEST(SentenceChoice, WhatWaitedIsReadBeforeAFailure) {
  FakeChannel channel({gga(1), rmc(1), gga(2), kGsv});
  channel.failRead(4, failure::kDeviceIoError);
  IntakeState intake;
  const IntakeRules rules{{}, {}, {}};
  std::vector<SentenceKind> kinds;
  try {
    for (;;) kinds.push_back(readRecognisedSentence(channel, intake, rules));
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Device I/O error");
  }
  EXPECT_EQ(kinds, (std::vector<SentenceKind>{SentenceKind::position, SentenceKind::time,
                                              SentenceKind::position}));
  EXPECT_EQ(intake.choice.position, PositionSentence::gga);
  EXPECT_EQ(intake.choice.time, TimeSentence::rmc);
}

// A receiver reconfigured mid-run: a better sentence is taken from the next
// epoch on; one given up only after it has been missing for 30 epochs, so a
// time sentence sent less often than the fixes stays the time.
TEST(SentenceChoice, ChangesFollowTheReceiver) {
  std::vector<std::string> stream = {gga(1), rmc(1), gga(2), rmc(2), gga(3), rmc(3),
                                     gll(4), gga(4), rmc(4), gll(5), gga(5), rmc(5)};
  std::vector<std::string> choices;
  const Reads read = readAll(stream, {}, &choices);
  EXPECT_EQ(choices, (std::vector<std::string>{"GGA/RMC", "GLL/RMC"}));
  EXPECT_EQ(read.back(), "time RMC 184505");
  EXPECT_EQ(std::count(read.begin(), read.end(), "position GLL 184505 4823.517"), 1);
  EXPECT_EQ(std::count(read.begin(), read.end(), "position GGA 184505 4823.517"), 0);

  // Ten GGA a ZDA: the ZDA stays the time.
  stream.clear();
  for (int s = 1; s <= 40; ++s) {
    stream.push_back(gga(s % 60));
    if (s % 10 == 0) stream.push_back(zda(s));
  }
  choices.clear();
  const Reads tenth = readAll(stream, {}, &choices);
  EXPECT_EQ(choices, (std::vector<std::string>{"GGA/GGA", "GGA/ZDA"}));
  EXPECT_EQ(std::count_if(tenth.begin(), tenth.end(),
                          [](const std::string& r) { return r.starts_with("time ZDA"); }),
            4);

  // The GLL stops: after 30 epochs the GGA gives the positions.
  stream.clear();
  for (int s = 0; s < 4; ++s) {
    stream.push_back(gll(s));
    stream.push_back(gga(s));
  }
  for (int s = 4; s < 40; ++s) stream.push_back(gga(s));
  choices.clear();
  const Reads stopped = readAll(stream, {}, &choices);
  EXPECT_EQ(choices, (std::vector<std::string>{"GLL/auto", "GGA/GGA"}));
  EXPECT_EQ(stopped.back(), "time GGA 184539");
}

}  // namespace
}  // namespace fixlog
