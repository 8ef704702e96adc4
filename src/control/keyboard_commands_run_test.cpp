#include <gtest/gtest.h>

#include "console/keys.h"
#include "control/program.h"
#include "operator/keyboard_commands.h"
#include "operator/remote_commands.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

std::string zda(int second) {
  return zdaAt("1845" + std::string(second < 10 ? "0" : "") + std::to_string(second));
}
const std::string kCtrlP = keys::single(keys::kCtrlP);
const std::string kCtrlX = keys::single(keys::kCtrlX);
const std::string kCtrlZ = keys::single(keys::kCtrlZ);

class KeyboardCommandsTest : public ::testing::Test {
 protected:
  // The start-up answers: the interval, a file name, degrees and minutes, no header.
  void answers(const std::string& interval = "1") { h.keys.type(interval + "\rsurvey\rN\r\r"); }
  // A key typed while the receiver is sending the next line: the poll of the
  // pass after that line reads it.
  void pressDuringNextRead(const std::string& key) {
    h.receiver.withNextLine([this, key] { h.keys.press(key); });
  }
  int run() { return runPhases(h.recorder, ProgramPhase::recordingSetup); }
  std::string file() const { return h.files.contents("SURVEY.000"); }
  void ctrlZWhileAGroupWaitsUnderStampSentence();

  RecorderHarness h;
};

TEST_F(KeyboardCommandsTest, CtrlZAfterATimeSentenceEndsAtOnce) {
  answers();
  h.receiver.lines({kPosition, kPosition});
  pressDuringNextRead(kCtrlZ);
  h.receiver.lines({zda(3), kPosition, zda(4)});
  EXPECT_EQ(run(), 0);
  // The position after ^Z is never read; the line the first time record
  // left open gets its line end.
  EXPECT_EQ(file(), kGroup + "\r\n");
  EXPECT_FALSE(h.receiver.isOpen());
  EXPECT_EQ(h.files.openCount(), 0);
  EXPECT_EQ(h.console.screen().row(), 23);
  EXPECT_EQ(h.console.screen().column(), 1);
  EXPECT_EQ(h.console.screen().foreground(), 7);
  EXPECT_EQ(h.console.screen().background(), 0);
}

TEST_F(KeyboardCommandsTest, CtrlZAtAnyOtherMomentShowsASpaceAndEndsAtTheNextPoll) {
  answers();
  h.receiver.line(kPosition);
  pressDuringNextRead(kCtrlZ);
  h.receiver.lines({kPosition, kPosition, zda(3), kPosition});
  EXPECT_EQ(run(), 0);
  // The poll after the second position deferred ^Z; one more sentence was
  // read, and the line it left open ends at the end.
  EXPECT_EQ(file(), kGroup + kGroup + "\r\n");
  EXPECT_TRUE(h.recorder.state.keys.terminateRequested);
  EXPECT_EQ(h.recorder.state.tag.slots[1], " ");
}

TEST_F(KeyboardCommandsTest, CtrlZWithNoRecordHalfWrittenEndsAtOnce) {
  answers();
  h.keys.press(kCtrlZ);  // read by the first poll after entry: nothing written yet
  h.receiver.lines({zda(1), kPosition, kPosition});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), "");
  EXPECT_FALSE(h.recorder.state.keys.terminateRequested);
  EXPECT_EQ(h.receiver.stepsLeft(), 3u);  // not even the loop's entry line was read
}

TEST_F(KeyboardCommandsTest, CtrlZDuringASilenceEndsWithinASecondKeepingTheHalfRecord) {
  answers();
  h.receiver.lines({kPosition, kPosition});  // entry, then a position group written
  h.receiver.silence(30'000'000);
  h.receiver.lines({zda(3), kPosition});
  // Typed 2.5 s into the silence: the wait ends for the key, the poll finds
  // no sentence for more than a second and ends.
  h.keys.pressAt(h.time, h.time.monotonicMicros() + 2'500'000, kCtrlZ);
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  EXPECT_LE(h.time.monotonicMicros() - start, 3'500'000);
  EXPECT_EQ(file(), kGroup + "\r\n");
  EXPECT_FALSE(h.recorder.state.keys.terminateRequested);
}

// A GLL that carries its own UTC time 18:45:ss.
std::string timedPosition(int second) {
  return "$GPGLL,4823.517,N,12327.864,W,1845" + std::string(second < 10 ? "0" : "") +
         std::to_string(second) + ".00,A*00";
}

// ^Z while a group waits for its time, under STAMP = position: the line is
// completed at once with the group's own time, and its quality row written.
// The line Ctrl+Z completes takes its local time as every record does, the
// minutes of a half-hour zone included.
TEST(KeyboardCommands, CtrlZUnderStampPositionCompletesTheWaitingLineWithItsOwnTime) {
  const struct {
    const char* offset;
    const char* first;
    const char* second;
  } cases[] = {{"-8", "104501", "104502"}, {"5.5", "001501", "001502"}};
  for (const auto& c : cases) {
    RecorderHarness h;
    h.recorder.config.hourOffset = c.offset;
    h.keys.type("1\rsurvey\rN\r\r");
    h.receiver.lines({kPosition, timedPosition(0), zda(0), timedPosition(1), zda(1)});
    h.receiver.withNextLine([&h] { h.keys.press(kCtrlZ); });
    h.receiver.lines({timedPosition(2), zda(5), timedPosition(6)});
    EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), 0);
    EXPECT_EQ(h.files.contents("SURVEY.000"),
              kGroup + kGroup + c.first + "\r\n" + kGroup + c.second + "\r\n")
        << c.offset;
    EXPECT_EQ(h.receiver.stepsLeft(), 2u);  // nothing more was waited for
    const std::string rows = h.files.contents("SURVEY.000.csv");
    EXPECT_NE(rows.find("\r\n2,1995-12-21,18:45:02.00,48.391950000,-123.464400000,"),
              std::string::npos)
        << rows;
  }
}

// A record line, then ^Z typed as the next group is written, its time still
// to come, with records stamped by their time sentence.
void KeyboardCommandsTest::ctrlZWhileAGroupWaitsUnderStampSentence() {
  h.recorder.recordStamp = RecordStamp::sentence;
  answers();
  h.receiver.lines({kPosition, timedPosition(0), zda(0), timedPosition(1), zda(1)});
  pressDuringNextRead(kCtrlZ);
  h.receiver.line(timedPosition(2));
}

// Under STAMP = sentence the deferred ^Z waits for the time sentence...
TEST_F(KeyboardCommandsTest, CtrlZUnderStampSentenceWaitsForTheTimeSentence) {
  ctrlZWhileAGroupWaitsUnderStampSentence();
  h.receiver.silence(500'000);
  h.receiver.lines({zda(5), timedPosition(6)});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(file(), kGroup + kGroup + "104501\r\n" + kGroup + "104505\r\n");
}

// ... for 2 s at most, then ends the line with no time field.
TEST_F(KeyboardCommandsTest, CtrlZUnderStampSentenceEndsTheLineAfterTwoSecondsWithoutATime) {
  ctrlZWhileAGroupWaitsUnderStampSentence();
  h.receiver.silence(600'000);  // under a second: the quiet rule does not end it at once
  h.receiver.then(
      [this] { h.recorder.state.sampling.lastSentenceMicros = h.time.monotonicMicros(); });
  h.receiver.silence(30'000'000);
  h.receiver.lines({zda(5), timedPosition(6)});
  const int64_t start = h.time.monotonicMicros();
  EXPECT_EQ(run(), 0);
  EXPECT_LE(h.time.monotonicMicros() - start, 2'700'000);
  EXPECT_EQ(file(), kGroup + kGroup + "104501\r\n" + kGroup + "\r\n");
  const std::string rows = h.files.contents("SURVEY.000.csv");
  EXPECT_NE(rows.find("\r\n2,1995-12-21,18:45:02.00,"), std::string::npos) << rows;
}

TEST_F(KeyboardCommandsTest, KeysWaitWhileATagIsPendingThenActInOrder) {
  answers();
  h.receiver.line(kPosition);
  h.receiver.then([this] {
    h.keys.type("B\r");
    h.keys.press(kCtrlZ);
  });
  // Pass 2 takes "B", pass 3 Enter; pass 4 holds ^Z back while the tag waits
  // and writes the tagged record; the poll after it, right after a time
  // sentence, ends the program at once.
  h.receiver.lines({kPosition, kPosition, kPosition, zda(1), kPosition, zda(2), kPosition});
  run();
  EXPECT_EQ(file(), kGroup + kGroup + kGroup + "10:45:01 B\r\n");
}

// A tag handed in through the control socket is typed into the field when it
// is free (never into the middle of the operator's own) and goes on the next
// record; tags handed in together go on the records that follow, in order.
TEST_F(KeyboardCommandsTest, HandedInTagsAreTypedAsIfFromTheKeyboard) {
  answers();
  h.receiver.line(kPosition);
  h.receiver.then([this] { h.keys.type("A"); });
  h.receiver.line(kPosition);
  h.receiver.then([this] {
    EXPECT_EQ(answerRequest(h.recorder, "tag Post 7"), "ok: the tag goes on the next record");
    EXPECT_EQ(answerRequest(h.recorder, "tag "),
              "ok: the tag goes on the next record after the 1 before it");
  });
  h.receiver.line(kPosition);
  h.receiver.then([this] { h.keys.type("\r"); });
  h.receiver.lines({kPosition, zda(1), kPosition, zda(2), kPosition, zda(3)});
  h.receiver.then([this] { h.keys.press(kCtrlZ); });
  h.receiver.lines({kPosition, zda(4)});
  run();
  EXPECT_EQ(file(), kGroup + kGroup + kGroup + "10:45:01 A\r\n" + kGroup + "104502 Post 7\r\n" +
                        kGroup + "104503 Tag 1\r\n");
  EXPECT_TRUE(h.recorder.state.tag.handedIn.empty());
}

TEST(RemoteCommands, RefusedTagsAndTheStatus) {
  RecorderHarness h;
  h.recorder.state.naming.dataFileName = "HARBOUR.002";
  h.recorder.state.naming.fileNumber = 2;
  const struct {
    std::string request, reply;
  } cases[] = {
      {"tag " + std::string(40, 'x'), "error: a tag holds at most 39 characters"},
      {"tag a\tb", "error: a tag cannot hold a control character"},
      {"tag \xff", "error: the tag is not UTF-8 text"},
      {"tagged", "error: unknown request"},
      {"tag K\xc3\xbcste", "ok: the tag goes on the next record"},
  };
  for (const auto& c : cases) EXPECT_EQ(answerRequest(h.recorder, c.request), c.reply) << c.request;
  EXPECT_EQ(h.recorder.state.tag.handedIn.front(), "K\x81ste");
  for (size_t i = 1; i < kMaxHandedIn; ++i) answerRequest(h.recorder, "tag x");
  EXPECT_EQ(answerRequest(h.recorder, "tag y"), "error: 16 tags wait already");
  EXPECT_EQ(answerRequest(h.recorder, "status"),
            "ok: recording\nfile HARBOUR.002\nlast record none yet\nfix no notice on row 17\n"
            "lines in this file 0, file number 2, tags waiting 16\n");
}

TEST_F(KeyboardCommandsTest, PauseClosesThePortAndMarksTheGapWithAnEmptyLine) {
  answers();
  h.receiver.line(kPosition);
  h.receiver.withNextLine([this] {
    h.keys.press(kCtrlP);
    h.keys.press(kCtrlZ);  // typed while paused: lost
    h.keys.press("Q");
    h.keys.press(kCtrlP);
  });
  h.receiver.lines({kPosition, kPosition});
  run();
  EXPECT_EQ(file(), kGroup + "\r\n" + kGroup + "\r\n");
  EXPECT_EQ(h.receiver.closes, 2);  // the pause and the end
  EXPECT_EQ(h.receiver.opens.size(), 2u);
  EXPECT_FALSE(h.recorder.state.keys.terminateRequested);
  // The pause took a column of the tag field: an empty slot.
  EXPECT_EQ(h.recorder.state.tag.column, 1);
  EXPECT_EQ(h.recorder.state.tag.slots[1], "");
  EXPECT_EQ(h.console.screen().rowText(19).substr(49, 24), std::string(24, ' '));
}

// The pause ends a line of positions; a time sentence alone after it is no
// position's record and takes its own time.
TEST_F(KeyboardCommandsTest, ALineAfterAPauseTakesNoTimeFromThePositionsBeforeIt) {
  answers();
  const std::string gll = "$GPGLL,4823.517,N,12327.864,W,184501.00,A,A*6B";
  h.receiver.lines({zda(0), kPosition, zda(1), gll});
  h.receiver.then([this] {
    h.keys.press(kCtrlP);
    h.keys.press(kCtrlP);
  });
  h.receiver.lines({zda(2)});
  run();
  EXPECT_EQ(file(), kGroup + kGroup + "\r\n104502\r\n");
}

TEST_F(KeyboardCommandsTest, PauseReminderEvery32000PollsCountingOnAcrossPauses) {
  answers();
  h.recorder.state.keys.pausePollCount = 31990;
  h.receiver.line(kPosition);
  // The 10th poll reminds, 18 ms in; its tones end 164.835 ms later; ^P,
  // 204 ms in, is read by the 11th poll after them.
  h.receiver.then([this] {
    h.keys.press(kCtrlP);
    h.keys.pressAt(h.time, h.time.monotonicMicros() + 204'000, kCtrlP);
  });
  h.receiver.line(kPosition);
  run();
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{700, 1200, 700}));
  EXPECT_EQ(h.recorder.state.keys.pausePollCount, 11);
}

TEST_F(KeyboardCommandsTest, PauseReminderSilentWithoutSound) {
  answers();
  h.recorder.config.soundOn = "N";
  h.recorder.state.keys.pausePollCount = 31999;
  h.receiver.line(kPosition);
  h.receiver.withNextLine([this] {
    h.keys.press(kCtrlP);
    h.keys.pressAt(h.time, h.time.monotonicMicros() + 2'000, kCtrlP);
  });
  h.receiver.line(kPosition);
  run();
  EXPECT_TRUE(h.sink.hertzPlayed().empty());
  EXPECT_EQ(h.recorder.state.keys.pausePollCount, 1);  // reset at 32000, then one more poll
}

// The pause does not wake every 2 ms: it waits for a key and counts the polls
// it would have made, so the reminder still comes every 64 s, and the count
// goes on from one pause to the next.
TEST_F(KeyboardCommandsTest, PauseCountsItsPollsWithoutWakingForEach) {
  answers();
  h.receiver.line(kPosition);
  int64_t firstPause = 0;
  h.receiver.then([&] {
    firstPause = h.time.monotonicMicros();
    h.keys.press(kCtrlP);
    h.keys.pressAt(h.time, firstPause + 100'000'000, kCtrlP);  // 100 s
  });
  h.receiver.line(kPosition);
  int64_t secondPause = 0;
  float carried = 0;
  h.receiver.then([&] {
    secondPause = h.time.monotonicMicros();
    carried = h.recorder.state.keys.pausePollCount;
    h.keys.press(kCtrlP);
    h.keys.press("Q");  // lost: read by the pause's first poll
    h.keys.pressAt(h.time, secondPause + 40'000'000, kCtrlP);
  });
  h.receiver.line(kPosition);
  const int readsBefore = h.keys.reads();
  run();
  const std::vector<PlayedTone> played = h.sink.plays();
  ASSERT_EQ(played.size(), 6u);
  // The 32000th poll of the first pause, 63.998 s in; the reminder's own
  // tones take 165 ms, in which nothing is polled.
  EXPECT_NEAR(played[0].startedAt - firstPause, 63'998'000, 1'000);
  EXPECT_NEAR(carried, (100'000'000 - 64'163'000) / 2'000, 50);
  // The second pause counts on from there: its first poll, then the rest up
  // to 32000.
  EXPECT_NEAR(played[3].startedAt - secondPause, (32000 - carried - 1) * 2'000, 1'000);
  // A few reads per pause, not one every 2 ms.
  EXPECT_LT(h.keys.reads() - readsBefore, 20);
}

TEST_F(KeyboardCommandsTest, CtrlXReopensThePortAndRestartsTheLoopKeepingItsCounters) {
  answers("3");
  // Interval 5: after the first record only every fifth sentence is sampled.
  h.receiver.lines({kPosition, kPosition, zda(1), kPosition});
  h.receiver.withNextLine([this] { h.keys.press(kCtrlX); });
  h.receiver.lines({zda(2), kPosition /* entry line after ^X */, zda(3), kPosition, zda(4)});
  run();
  // ^X wrote nothing; the two sentences after the restart are sampled at once
  // and the count it kept makes the next time sentence meet the interval.
  EXPECT_EQ(file(), kGroup + "104503\r\n" + kGroup + "104504\r\n");
  EXPECT_EQ(h.receiver.opens.size(), 2u);
  EXPECT_EQ(h.linkRow(), "COM1: 4800,N,8,1,ASC");
  EXPECT_EQ(h.cell(16, 1).foreground, 11);
  EXPECT_FALSE(h.recorder.state.keys.serialReopened);
}

TEST_F(KeyboardCommandsTest, ExtendedKeyContainingAControlCodeIsNotACommand) {
  answers();
  h.keys.press(std::string{'\0', keys::kCtrlP});
  h.receiver.lines({kPosition, kPosition});
  run();
  EXPECT_EQ(h.receiver.opens.size(), 1u);
  EXPECT_EQ(h.recorder.state.tag.slots[1], std::string({'\0', keys::kCtrlP}));
}

}  // namespace
}  // namespace fixlog
