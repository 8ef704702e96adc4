#include "acquisition/sentence_intake.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"
#include "testing/fake_channel.h"

namespace fixlog {
namespace {

TEST(SentenceIntake, NormalisingALine) {
  struct Case {
    const char* received;
    const char* normalised;
  };
  const Case cases[] = {
      {"$GNGLL,4823.517,N,", "$GPGLL,4823.517,N,"},
      {"$GPGLL,4823.517,N,", "$GPGLL,4823.517,N,"},
      {"\n$IIZDA,184503.00", "$GPZDA,184503.00"},
      {"GPGLL,4823.517,N", "GGPLL,4823.517,N"},  // opened mid-line
      {"\n\n$LCGLL,1", "\nGPCGLL,1"},            // only the first LF goes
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

TEST(SentenceIntake, LinesTooShortToRebuildAreOtherLines) {
  struct Case {
    const char* received;
    const char* kept;
  };
  const Case cases[] = {{"", ""},       {"\n", ""}, {"$A", "$A"},
                        {"\n$A", "$A"}, {"F", "F"}, {"4F", "4F"}};
  for (const Case& c : cases) {
    FakeChannel channel({c.received});
    std::string line = readSentence(channel);
    EXPECT_EQ(line, c.kept);
    EXPECT_EQ(classifySentence(line), SentenceKind::other);
  }
}

TEST(SentenceIntake, Classifying) {
  struct Case {
    const char* line;
    SentenceKind kind;
  };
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
  for (const Case& c : cases) EXPECT_EQ(classifySentence(c.line), c.kind) << c.line;
}

TEST(SentenceIntake, RecognisedSentencesSkipEverythingElse) {
  FakeChannel channel({"$GPGGA,184503.00,4823.517,N", "\n$GPRMC,,V", "GPGLL,4823.517,N",
                       "$GNGLL,4823.517,N,12327.864,W,184503.00,A,A*6B",
                       "\n$IIZDA,184503.00,21,12,1995,00,00*7E", "\n$GPZDA,"});
  RecorderState state;
  EXPECT_EQ(readRecognisedSentence(channel, state), SentenceKind::position);
  EXPECT_EQ(state.lastSentenceId, "$GPGLL,");
  EXPECT_EQ(state.sentenceBody, "4823.517,N,12327.864,W,184503.00,A,A*6B");
  EXPECT_EQ(channel.reads, 4);

  EXPECT_EQ(readRecognisedSentence(channel, state), SentenceKind::time);
  EXPECT_EQ(state.lastSentenceId, "$GPZDA,");
  EXPECT_EQ(state.sentenceBody, "184503.00,21,12,1995,00,00*7E");

  EXPECT_EQ(readRecognisedSentence(channel, state), SentenceKind::time);
  EXPECT_EQ(state.sentenceBody, "");
}

TEST(SentenceIntake, ShortLinesAreDroppedInAPass) {
  // A start mid-sentence leaves «4F» or «F»; empty lines and a lone LF are
  // noise too.
  FakeChannel channel({"4F", "\n$A", "", "\n", "F", "$GPGLL,1"});
  RecorderState state;
  EXPECT_EQ(readRecognisedSentence(channel, state), SentenceKind::position);
  EXPECT_EQ(state.lastSentenceId, "$GPGLL,");
  EXPECT_EQ(state.sentenceBody, "1");
  EXPECT_EQ(channel.reads, 6);
}

TEST(SentenceIntake, ChannelFailuresPassThrough) {
  FakeChannel channel({"$GPGSV,3,1", "$GPGLL,1"});
  channel.failRead(2, failure::kBufferOverflow);
  RecorderState state;
  try {
    readRecognisedSentence(channel, state);
    ADD_FAILURE() << "no failure";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Communication-buffer overflow");
  }
}

TEST(SentenceIntake, TheEntryLineKeepsOnlyItsKind) {
  struct Step {
    const char* line;
    float entryKind;
  };
  const Step steps[] = {
      {"$GPZDA,184503.00", 1},    {"$GPGSA,A,3", 1},  // other kinds leave it alone
      {"\n$GNGLL,4823.517,N", 0}, {"garbage", 0},    {"\n$IIZDA,", 1},
  };
  FakeChannel channel;
  for (const Step& s : steps) channel.feed(s.line);
  RecorderState state;
  for (const Step& s : steps) {
    state.lastSentenceId = "$GPGLL,";
    state.sentenceBody = "kept";
    readEntrySentence(channel, state);
    EXPECT_EQ(state.entryKind, s.entryKind) << s.line;
    EXPECT_EQ(state.lastSentenceId, "");
    EXPECT_EQ(state.sentenceBody, "kept");  // the entry line is never recorded
  }
  EXPECT_EQ(channel.reads, 5);
}

TEST(SentenceIntake, AShortEntryLineIsDroppedLikeAnyOther) {
  for (const char* line : {"\n", "", "4F", "\nF"}) {
    FakeChannel channel({line});
    RecorderState state;
    state.entryKind = 1;
    state.lastSentenceId = "$GPZDA,";
    readEntrySentence(channel, state);
    EXPECT_EQ(state.entryKind, 1) << line;
    EXPECT_EQ(state.lastSentenceId, "") << line;
  }
}

}  // namespace
}  // namespace fixlog
