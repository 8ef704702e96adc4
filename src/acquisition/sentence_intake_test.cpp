/*
 * Feeds scripted lines through a fake channel and checks how they are cut, normalised, classified
 * and picked out of the stream. The first tests follow a single line from cutting to kind; the
 * later ones let a pass run over several lines and look at the body and id left in the intake
 * state. The channel's read count shows how far a pass went, so a sentence found too late or a
 * line read too many fails the test. Successive calls go on from where the channel stands, which
 * makes their order within a test matter.
 */
#include "acquisition/sentence_intake.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "state/operation_error.h"
#include "testing/fake_channel.h"
#include "testing/fake_time.h"

namespace fixlog {
namespace {

// The kind of a line depends on the sentences in use, so direct calls to classifySentence need a
// choice already made. With this one a GGA line is other, though it too carries a position.
const SentenceChoiceState kGllAndZda = madeChoice(PositionSentence::gll, TimeSentence::zda);

TEST(SentenceIntake, NormalisingALine) {
  struct Case {
    const char* received;
    const char* normalised;
  };
  // The rewrite goes by place alone: the first character stays, "GP" replaces the second and
  // third, and the rest follows. "GPGLL" without its "$" therefore becomes "G" + "GP" + "LL",
  // which no longer looks like a GLL sentence, and "a\nb" loses its LF because that is not a
  // leading one.
  const Case cases[] = {
      {"$GNGLL,4823.517,N,", "$GPGLL,4823.517,N,"},
      {"$GPGLL,4823.517,N,", "$GPGLL,4823.517,N,"},
      {"\n$IIZDA,184503.00", "$GPZDA,184503.00"},
      {"GPGLL,4823.517,N", "GGPLL,4823.517,N"},  // opened mid-line
      {"\n\n$LCGLL,1", "$GPGLL,1"},              // the sentence starts at "$"
      {"\n\nLCGLL,1", "\nGPGLL,1"},              // only the first LF goes
      {"a\nb", "aGP"},
      {"$AB", "$GP"},
      {"\n$AB", "$GP"},
      {"$A\xf8\xf9xyz", "$GP\xf9xyz"},
  };
  for (const Case& c : cases) {
    FakeChannel channel({c.received});
    EXPECT_EQ(readSentence(channel), c.normalised) << c.received;
  }
}

TEST(SentenceIntake, ASentenceStartsAtTheLastAddressAndComma) {
  struct Case {
    const char* received;
    const char* normalised;
  };
  // Where the last "$" has no valid address after it, an earlier one still counts, so
  // "$GPGLL,1$PAB,2" stays whole. A proprietary address is rewritten like any other: "$PUBX" gives
  // "$" + "GP" + "BX".
  const Case cases[] = {
      {"\xb5\x62\x01\x07\x5c\x01$GNRMC,1", "$GPRMC,1"},       // after a binary frame
      {"$GPGLL,4823.5$GPZDA,184503.00", "$GPZDA,184503.00"},  // one cut short by the next
      {"$GPGLL,4823.517,N*1C!AIVDM,1", "!GPVDM,1"},
      {"xx$PUBX,00,1", "$GPBX,00,1"},  // proprietary: "P" and a maker's code
      {"xx$PGRME,1", "$GPRME,1"},
      {"xx$PMTK314,1", "$GPTK314,1"},
      {"$GPGLL,1$PAB,2", "$GPGLL,1$PAB,2"},        // "P" and two letters: no address
      {"$GPGLL,1$GPGL,2", "$GPGLL,1$GPGL,2"},      // four characters
      {"$GPGLL,1$GPGLLX,2", "$GPGLL,1$GPGLLX,2"},  // six, not proprietary
      {"$GPGLL,1$gpzda,2", "$GPGLL,1$gpzda,2"},    // lower case is no address
      {"$GPGLL,1$GPZDA", "$GPGLL,1$GPZDA"},        // no comma after it
      {"ab$", "aGP"},
      {"\x01\x02GLL,3", "\x01GPLL,3"},  // no start: taken as it came
  };
  for (const Case& c : cases) {
    FakeChannel channel({c.received});
    EXPECT_EQ(readSentence(channel), c.normalised) << c.received;
  }
}

TEST(SentenceIntake, LinesTooShortToRebuildAreOtherLines) {
  struct Case {
    const char* received;
    const char* kept;
  };
  // The length that counts is the one after cutting: "\n$A" arrives with three characters but has
  // two once its LF is gone, so it stays "$A". "$AB" has three and would be rewritten.
  const Case cases[] = {{"", ""},       {"\n", ""}, {"$A", "$A"},
                        {"\n$A", "$A"}, {"F", "F"}, {"4F", "4F"}};
  for (const Case& c : cases) {
    FakeChannel channel({c.received});
    std::string line = readSentence(channel);
    EXPECT_EQ(line, c.kept);
    EXPECT_EQ(classifySentence(line, kGllAndZda), SentenceKind::other);
  }
}

TEST(SentenceIntake, Classifying) {
  struct Case {
    const char* line;
    SentenceKind kind;
  };
  // The comma is part of the match, so "$GPGLL" alone and "$GPGLLX" are other, while "$GPGLL,"
  // counts as a position even with nothing after it. Whether a body is worth using is decided
  // later, by the rules.
  const Case cases[] = {
      {"$GPGLL,4823.517,N", SentenceKind::position},
      {"$GPGLL,", SentenceKind::position},
      {"$GPZDA,", SentenceKind::time},
      {"$GPZDA,184503.00,21,12,1995,00,00*7E", SentenceKind::time},
      {"$GPGLL", SentenceKind::other},
      {"$GPGLLX", SentenceKind::other},
      {"$gpgll,", SentenceKind::other},
      {"$GPGGA,123", SentenceKind::other},
      {"GGPLL,4823.517,N", SentenceKind::other},
      {"", SentenceKind::other},
  };
  for (const Case& c : cases) EXPECT_EQ(classifySentence(c.line, kGllAndZda), c.kind) << c.line;
}

TEST(SentenceIntake, RecognisedSentencesSkipEverythingElse) {
  // The third line lost its "$" and normalises to "GGPLL,...", so the pass drops it and goes on to
  // the GNGLL line.
  FakeChannel channel({"$GPGGA,184503.00,4823.517,N", "\n$GPRMC,,V", "GPGLL,4823.517,N",
                       "$GNGLL,4823.517,N,12327.864,W,184503.00,A,A*6B",
                       "\n$IIZDA,184503.00,21,12,1995,00,00*7E", "\n$GPZDA,"});
  RecorderState state;
  EXPECT_EQ(readRecognisedSentence(channel, state.intake), SentenceKind::position);
  EXPECT_EQ(state.intake.lastSentenceId, "$GPGLL,");
  EXPECT_EQ(state.intake.sentenceBody, "4823.517,N,12327.864,W,184503.00,A,A*6B");
  // Three dropped lines and the sentence itself: the pass stops at its find and leaves the ZDA
  // lines for the next calls.
  EXPECT_EQ(channel.reads, 4);

  EXPECT_EQ(readRecognisedSentence(channel, state.intake), SentenceKind::time);
  EXPECT_EQ(state.intake.lastSentenceId, "$GPZDA,");
  EXPECT_EQ(state.intake.sentenceBody, "184503.00,21,12,1995,00,00*7E");

  // With no usable rule set, an empty body is accepted and replaces the previous one.
  EXPECT_EQ(readRecognisedSentence(channel, state.intake), SentenceKind::time);
  EXPECT_EQ(state.intake.sentenceBody, "");
}

// The loop's take: the lines ready now, without waiting, until a recognised
// sentence; a line of another kind ends it once the deadline has come.
TEST(SentenceIntake, TakingReadsOnlyTheLinesReadyAndStopsAtTheDeadline) {
  FakeTimeSource time;
  const int64_t deadline = time.monotonicMicros() + 1000;
  FakeChannel channel({"$GPGSV,1", "$GPGLL,4823.517,N,12327.864,W,184503.00,A,A*6B", "$GPGSV,2"});
  RecorderState state;
  const IntakeRules rules;
  EXPECT_EQ(takeRecognisedSentence(channel, state.intake, rules, time, deadline),
            SentenceKind::position);
  EXPECT_EQ(channel.reads, 2);
  // The remaining GSV line is read and dropped, and then no line is ready.
  EXPECT_EQ(takeRecognisedSentence(channel, state.intake, rules, time, deadline), std::nullopt);
  EXPECT_EQ(channel.reads, 3);  // nothing more ready: back at once

  // Past the deadline one line of another kind ends the take.
  channel.feed("$GPGSV,3");
  channel.feed("$GPZDA,184503.00,21,12,1995,00,00*7E");
  // Taking a line now uses up the whole 1000 microseconds, so the deadline has come by the time
  // the GSV line proves to be of another kind. The ZDA line stays in the channel.
  channel.onTake = [&] { time.advance(1000); };
  EXPECT_EQ(takeRecognisedSentence(channel, state.intake, rules, time, deadline), std::nullopt);
  EXPECT_EQ(channel.linesLeft(), 1u);
  // The deadline has already passed, yet the ready ZDA line is returned: only a line of another
  // kind makes the take give up.
  EXPECT_EQ(takeRecognisedSentence(channel, state.intake, rules, time, deadline),
            SentenceKind::time);
}

TEST(SentenceIntake, RefusedBodiesAreDroppedButHeard) {
  FakeChannel channel({"$GPGLL,,,,,,V,N", "$GPZDA,,,,,00,00", "$GPGLL,1,A", "$GPZDA,2"});
  std::vector<SentenceKind> heard;
  std::vector<std::string> asked;
  const IntakeRules rules{{PositionSentence::gll, TimeSentence::zda},
                          [&heard](SentenceKind kind) { heard.push_back(kind); },
                          [&asked](SentenceKind, std::string_view body) {
                            // A string_view owns no text, so the body is copied to outlast the
                            // call.
                            asked.emplace_back(body);
                            // Accepts "1,A" by its three characters and "2" by value; the two
                            // bodies of mostly empty fields are refused.
                            return body.size() == 3 || body == "2";
                          }};
  RecorderState state;
  // This one call passes over both refused sentences, the GLL and the ZDA, before it reaches
  // "1,A".
  EXPECT_EQ(readRecognisedSentence(channel, state.intake, rules), SentenceKind::position);
  EXPECT_EQ(state.intake.sentenceBody, "1,A");
  EXPECT_EQ(readRecognisedSentence(channel, state.intake, rules), SentenceKind::time);
  EXPECT_EQ(state.intake.sentenceBody, "2");
  EXPECT_EQ(asked, (std::vector<std::string>{",,,,,V,N", ",,,,00,00", "1,A", "2"}));
  // The time sentence's watch still hears every one of them.
  EXPECT_EQ(heard, (std::vector<SentenceKind>{SentenceKind::position, SentenceKind::time,
                                              SentenceKind::position, SentenceKind::time}));
}

TEST(SentenceIntake, ShortLinesAreDroppedInAPass) {
  // A start mid-sentence leaves «4F» or «F»; empty lines and a lone LF are
  // noise too.
  FakeChannel channel({"4F", "\n$A", "", "\n", "F", "$GPGLL,1"});
  RecorderState state;
  EXPECT_EQ(readRecognisedSentence(channel, state.intake), SentenceKind::position);
  EXPECT_EQ(state.intake.lastSentenceId, "$GPGLL,");
  EXPECT_EQ(state.intake.sentenceBody, "1");
  // Five lines of noise and the sentence: an empty line costs a read like any other and does not
  // end the pass.
  EXPECT_EQ(channel.reads, 6);
}

TEST(SentenceIntake, ChannelFailuresPassThrough) {
  FakeChannel channel({"$GPGSV,3,1", "$GPGLL,1"});
  // The second read fails, after the GSV line has been dropped, so the failure arises in the
  // middle of a pass.
  channel.failRead(2, failure::kBufferOverflow);
  RecorderState state;
  try {
    readRecognisedSentence(channel, state.intake);
    // Without this the test would pass when nothing is thrown, as the check in the handler would
    // never run.
    ADD_FAILURE() << "no failure";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Communication-buffer overflow");
  }
}

// The entry line is classified for the time sentence's watch and not kept.
TEST(SentenceIntake, TheEntryLineIsOnlyClassified) {
  struct Step {
    const char* line;
    SentenceKind kind;
  };
  const Step steps[] = {
      {"$GPZDA,184503.00", SentenceKind::time},
      {"$GPGSA,A,3", SentenceKind::other},
      {"\n$GNGLL,4823.517,N", SentenceKind::position},
      {"garbage", SentenceKind::other},
      {"\n$IIZDA,", SentenceKind::time},
  };
  FakeChannel channel;
  // All lines are queued beforehand, so a take that consumed more than one would shift the kinds
  // heard in the later steps.
  for (const Step& s : steps) channel.feed(s.line);
  RecorderState state;
  std::vector<SentenceKind> heard;
  const IntakeRules rules{{PositionSentence::gll, TimeSentence::zda},
                          [&heard](SentenceKind kind) { heard.push_back(kind); },
                          {}};
  for (const Step& s : steps) {
    // Both fields are set afresh before each take, so that an emptied id and an untouched body can
    // be told from leftovers of the step before.
    state.intake.lastSentenceId = "$GPGLL,";
    state.intake.sentenceBody = "kept";
    heard.clear();
    EXPECT_TRUE(takeEntrySentence(channel, state.intake, rules));
    EXPECT_EQ(heard, std::vector<SentenceKind>{s.kind}) << s.line;
    EXPECT_EQ(state.intake.lastSentenceId, "");
    EXPECT_EQ(state.intake.sentenceBody, "kept");  // the entry line is never recorded
  }
  EXPECT_EQ(channel.reads, 5);
}

TEST(SentenceIntake, AShortEntryLineIsDroppedLikeAnyOther) {
  for (const char* line : {"\n", "", "4F", "\nF"}) {
    FakeChannel channel({line});
    RecorderState state;
    state.intake.lastSentenceId = "$GPZDA,";
    std::vector<SentenceKind> heard;
    // True even for an empty line: the result tells whether a line was ready, not whether it was
    // of use.
    EXPECT_TRUE(takeEntrySentence(channel, state.intake,
                                  {{PositionSentence::gll, TimeSentence::zda},
                                   [&heard](SentenceKind kind) { heard.push_back(kind); },
                                   {}}));
    EXPECT_EQ(heard, std::vector<SentenceKind>{SentenceKind::other}) << line;
    EXPECT_EQ(state.intake.lastSentenceId, "") << line;
  }
}

}  // namespace
}  // namespace fixlog
