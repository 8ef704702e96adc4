#include "acquisition/sentence_intake.h"

#include <gtest/gtest.h>

#include "platform/fake_channel.h"
#include "state/operation_error.h"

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

TEST(SentenceIntake, LinesTooShortToRebuildAreIllegalFunctionCalls) {
  for (const char* line : {"", "\n", "$A", "\n$A", "x"}) {
    FakeChannel channel({line});
    try {
      readSentence(channel);
      ADD_FAILURE() << "no failure for \"" << line << '"';
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Illegal function call");
    }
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

TEST(SentenceIntake, AShortLineAmongOthersStillFails) {
  FakeChannel channel({"$GPGSV,3,1", "\n$A", "$GPGLL,1"});
  RecorderState state;
  state.lastSentenceId = "$GPZDA,";
  state.sentenceBody = "184503.00";
  EXPECT_THROW(readRecognisedSentence(channel, state), OperationError);
  EXPECT_EQ(state.lastSentenceId, "$GPZDA,");
  EXPECT_EQ(state.sentenceBody, "184503.00");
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

TEST(SentenceIntake, AShortEntryLineFailsToo) {
  FakeChannel channel({"\n"});
  RecorderState state;
  state.entryKind = 1;
  EXPECT_THROW(readEntrySentence(channel, state), OperationError);
  EXPECT_EQ(state.entryKind, 1);
}

}  // namespace
}  // namespace fixlog
