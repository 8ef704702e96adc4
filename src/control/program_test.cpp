/*
 * Runs the phase machine end to end on a RecorderHarness, whose files, keys, receiver and time
 * stand in for the platform. A test lays out its input first, because nothing can be added from
 * outside once runProgram or runPhases is going; sleep hooks and receiver actions cover what must
 * happen midway. The start-up tests enter at the start phase and need a FIXLOG.CFG text, while
 * those about closing and ending enter at recording set-up and type the answers instead. Results
 * are read back from the exit status, screen rows, log and count of open files.
 */
#include "control/program.h"

#include <gtest/gtest.h>

#include "state/exit_status.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// Ends the last item with CR LF too, so a shortened list still gives whole lines.
std::string cfg(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

// Twenty-two items: four that are read before the banner, then nine settings, each followed by its
// label. Settings therefore stand at odd numbers, the port at 5, the speed at 9 and the offset at
// 21, which are the numbers the explanations quote.
std::string fullCfg() {
  return cfg({"FIXLOG 3.5", "reserved", "",  "reserved", "COM1", "port",     "",  "options",
              "4800",       "speed",    "0", "mode",     "30",   "rotation", "Y", "recover",
              "N",          "sound",    "0", "nmea",     "-8",   "offset"});
}

// Entry i lands on row 1 + i of an empty screen. After the banner, which fills eight rows, it
// lands on row 9 + i, so the "Bad or missing" line, entry 3, is on row 4 or row 12.
const char* const kReport[] = {
    "",
    "FIXLOG.EXE     Version 3.5",
    "",
    "Bad or missing configuration file. Check to see you have the file FIXLOG.CFG",
    "in the same directory as this program. See the FIXLOG.TXT file for further",
    "details. Previous versions of the configuration file may not work with this",
    "program.",
};

// The report's own text, then one line that says how to make the file.
TEST(StartPhase, MissingConfigurationGivesTheReportAndHowToMakeOne) {
  // Opening the file fails before the banner is printed, so the report starts at the top. The
  // added hint depends on the failure being "file not found".
  RecorderHarness h;
  EXPECT_EQ(runProgram(h.recorder), exit_status::kBadSettings);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(h.row(1 + i), kReport[i]);
  EXPECT_EQ(h.row(8), "");
  EXPECT_EQ(h.row(9), "Run fixlog --init here to write a first FIXLOG.CFG and FIXLOG.DEV.");
  EXPECT_EQ(h.row(10), "");
  EXPECT_EQ(h.cell(2, 1).foreground, 7);  // no banner came first
  EXPECT_EQ(h.sink.plays().size(), 0u);

  RecorderHarness installed;
  installed.recorder.samplesDirectory = "/usr/share/doc/fixlog";
  EXPECT_EQ(runProgram(installed.recorder), exit_status::kBadSettings);
  EXPECT_EQ(installed.row(9),
            "Run fixlog --init here, or copy /usr/share/doc/fixlog/FIXLOG.CFG and FIXLOG.DEV");
}

TEST(StartPhase, FourItemsGiveBannerPauseThenTheReportInColourTen) {
  RecorderHarness h;
  h.files.setFile("FIXLOG.CFG", cfg({"FIXLOG 3.5", "reserved", "", "reserved"}));
  int64_t before = h.time.monotonicMicros();
  EXPECT_EQ(runProgram(h.recorder), exit_status::kBadSettings);
  // The pause compares whole displayed seconds, so it can be shorter than three: begun at 10.9 it
  // ends when 13 shows, after 2.1 seconds.
  EXPECT_GE(h.time.monotonicMicros() - before, 2'000'000);
  EXPECT_EQ(h.row(5), "FIXLOG.EXE    Version 3.5    January 24/96");
  EXPECT_EQ(h.cell(5, 1).foreground, 15);
  EXPECT_EQ(h.row(6), "Trackwright");
  EXPECT_EQ(h.cell(6, 1).foreground, 14);
  EXPECT_EQ(h.cell(7, 1).foreground, 11);
  EXPECT_EQ(h.row(10), kReport[1]);
  // The report sets no colour here; it takes over the one the banner leaves behind.
  EXPECT_EQ(h.cell(10, 1).foreground, 10);
  EXPECT_EQ(h.cell(10, 1).background, 0);
}

TEST(StartPhase, TwentyOneLinesRunOutAtTheLastItem) {
  RecorderHarness h;
  std::string text = fullCfg();
  // Removes the last label with its line end. The offset value itself is still present, so this
  // shows that a missing label alone makes the file incomplete.
  text.erase(text.rfind("offset"));
  h.files.setFile("FIXLOG.CFG", text);
  EXPECT_EQ(runProgram(h.recorder), exit_status::kBadSettings);
  EXPECT_EQ(h.row(12),
            "Bad or missing configuration file. Check to see you have the file FIXLOG.CFG");
}

TEST(StartPhase, CompleteConfigurationClearsTheScreenAndAsksTheFirstQuestion) {
  RecorderHarness h;
  h.files.setFile("FIXLOG.CFG", fullCfg());
  // The keyboard runs out at the first question: that ends the program like a
  // break, noted at the cursor in the answer field, and says so.
  EXPECT_EQ(runProgram(h.recorder), exit_status::kKeyboardEnded);
  EXPECT_EQ(h.recorder.endExplanation, "keyboard input ended");
  EXPECT_EQ(h.recorder.config.serialOpenSpec, "COM1: 4800,N,8,1,ASC");
  // The notice overwrites seven characters at the cursor and leaves the rest of the row standing.
  EXPECT_EQ(h.row(1), "Enter sampling frequency: *Break*onds");
  // Row 5 held the banner's title, so a blank here shows the screen was cleared.
  EXPECT_EQ(h.row(5), "");
}

// A setting the program could only fail with later is the bad-configuration
// report before the questions, with the item named on stderr.
TEST(StartPhase, ACheckedSettingIsRefusedBeforeTheQuestions) {
  const struct {
    const char* written;
    const char* value;
    // Only the beginning of the explanation, as the second and third texts go on to list what is
    // allowed.
    const char* explanation;
  } cases[] = {
      {"-8\r\n", "1E999\r\n", "FIXLOG.CFG item 21 \"1E999\" is beyond the number range"},
      {"4800\r\n", "9601\r\n", "FIXLOG.CFG item 9, the speed, is \"9601\": it must be 75, "},
      {"COM1\r\n", "COM3\r\n", "FIXLOG.CFG item 5, the serial port, is \"COM3\": it must be "},
  };
  for (const auto& c : cases) {
    RecorderHarness h;
    std::string text = fullCfg();
    // Matching the line end as well replaces a whole value and keeps the count of items at 22, so
    // the refusal comes from the value and not from a short file.
    text.replace(text.find(c.written), std::string(c.written).size(), c.value);
    h.files.setFile("FIXLOG.CFG", text);
    EXPECT_EQ(runProgram(h.recorder), exit_status::kBadSettings) << c.value;
    EXPECT_EQ(h.row(12),
              "Bad or missing configuration file. Check to see you have the file FIXLOG.CFG");
    EXPECT_TRUE(h.recorder.endExplanation.starts_with(c.explanation)) << h.recorder.endExplanation;
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.row(r) + "\n";
    EXPECT_EQ(screen.find("Enter sampling"), std::string::npos) << screen;
    // The file exists, so the advice on creating one must stay away.
    EXPECT_EQ(screen.find("--init"), std::string::npos) << screen;
  }
}

TEST(WaitThreeSeconds, TargetWrapsPastFiftyNine) {
  struct Case {
    int startSecond;
    int64_t waitedAtLeast;
  };
  // 56 gives target 59 and stays as it is; 57 gives 60, which becomes 0; 59 gives 62, which
  // becomes 2. Without the wrap the last two would wait for seconds no clock shows.
  for (Case c : {Case{56, 2'500'000}, Case{57, 2'500'000}, Case{59, 2'500'000}}) {
    RecorderHarness h;
    h.time.setLocal(1996, 1, 1, 12, 0, c.startSecond);
    int64_t before = h.time.monotonicMicros();
    waitThreeSeconds(h.recorder);
    int64_t waited = h.time.monotonicMicros() - before;
    EXPECT_GE(waited, c.waitedAtLeast) << c.startSecond;
    EXPECT_LT(waited, 3'200'000) << c.startSecond;
    EXPECT_EQ(h.clock.timeText().substr(6), (c.startSecond + 3) % 60 < 10
                                                ? "0" + std::to_string((c.startSecond + 3) % 60)
                                                : std::to_string((c.startSecond + 3) % 60));
  }
}

TEST(WaitThreeSeconds, BreakWaitsForTheFirstQuestionAndAStopEndsAtOnce) {
  RecorderHarness h;
  h.files.setFile("FIXLOG.CFG", fullCfg());
  // The pause tests only for a stop, so this break stays pending through the remaining start
  // phase.
  h.time.setSleepHook([&](int64_t) { h.interrupts.requestBreak(); });
  EXPECT_EQ(runProgram(h.recorder), exit_status::kBreak);
  // The rest of the configuration was read and the screen cleared before it acted.
  EXPECT_EQ(h.row(1), "Enter sampling frequency: *Break*onds");
  EXPECT_EQ(h.row(6), "");

  RecorderHarness stopped;
  stopped.files.setFile("FIXLOG.CFG", fullCfg());
  stopped.time.setSleepHook([&](int64_t) { stopped.interrupts.requestStop(); });
  EXPECT_EQ(runProgram(stopped.recorder), exit_status::kEnded);
  // A stop thrown from the pause skips the clearing of the screen and prints no notice: row 1 is
  // still the banner's first blank line.
  EXPECT_EQ(stopped.row(1), "");
  EXPECT_EQ(stopped.row(6), "Trackwright");
}

TEST(WaitThreeSeconds, SkippedTargetWaitsUntilTheSecondsComeRound) {
  RecorderHarness h;
  h.time.setLocal(1996, 1, 1, 12, 0, 10);
  // Limits the jump to the first sleep; the later ones must go second by second to meet 13.
  bool jumped = false;
  h.time.setSleepHook([&](int64_t) {
    if (!jumped) {
      jumped = true;
      h.time.advance(5'000'000);  // the clock jumps over second 13
    }
  });
  int64_t before = h.time.monotonicMicros();
  waitThreeSeconds(h.recorder);
  // The target is matched exactly, not as "at or after", so from second 10 the wait runs to 13 of
  // the next minute, about 63 seconds.
  EXPECT_GE(h.time.monotonicMicros() - before, 60'000'000);
}

TEST(Terminate, ClosesBothFilesAndLeavesTheCursorOnRowTwentyThree) {
  RecorderHarness h;
  h.keys.type("1\rsurvey\rY\r\r");
  // Character 26 is Ctrl+Z, the ordinary way to end, which leads through the terminating phase and
  // returns status 0.
  h.keys.press(std::string(1, 26));
  h.receiver.lines({kPosition, kPosition, kPosition});
  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), 0);
  EXPECT_FALSE(h.receiver.isOpen());
  EXPECT_EQ(h.files.openCount(), 0);
  // Placing the cursor is the last step of terminateProgram, and endProgram afterwards must not
  // move it.
  EXPECT_EQ(h.console.screen().row(), 23);
  EXPECT_EQ(h.row(21).substr(9), "^P  to pause/restore program      ^X  to re-initialize COM port");
}

}  // namespace
}  // namespace fixlog

namespace fixlog {
namespace {

TEST(ProgramEnd, BreakInAQuestionShowsBreakAndTheExitPrompt) {
  RecorderHarness h;
  // No Enter follows, so the question is still open when the break comes.
  h.keys.type("12");
  h.keys.press(std::string(1, 3));  // Ctrl+C while answering
  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), exit_status::kBreak);
  std::string screen;
  for (int r = 1; r <= 5; ++r) screen += h.row(r) + "\n";
  EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos) << screen;
  EXPECT_EQ(h.files.openCount(), 0);
}

TEST(ProgramEnd, RedirectedConsoleGetsNoExitPrompt) {
  RecorderHarness h;
  // The exit prompt needs both a break and an interactive console; the notice and the status need
  // only the break.
  h.recorder.interactiveConsole = false;
  h.interrupts.requestBreak();  // Ctrl+\ or SIGINT: acts at the next wait
  h.keys.type("1\rsurvey\rY\r\r");
  h.receiver.lines({"$GPGLL,4823.517,N,12327.864,W"});
  EXPECT_EQ(runPhases(h.recorder, ProgramPhase::recordingSetup), exit_status::kBreak);
  std::string screen;
  for (int r = 1; r <= 24; ++r) screen += h.row(r) + "\n";
  EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
}

// A failure that is not the program's own (a fault of the program) ends the
// machine with the files closed, and the caller learns what it was.
TEST(ProgramEnd, UnexpectedExceptionClosesTheFilesAndIsPassedOn) {
  RecorderHarness h;
  h.keys.type("1\rsurvey\rY\r\r");
  h.receiver.lines({kPosition, zdaAt("184500")});
  // A length_error is neither OperationError nor ProgramEnd, so runCaught lets it through and the
  // catch-all in runPhases closes up and rethrows it.
  h.receiver.then([] { throw std::length_error("basic_string::_M_create"); });
  EXPECT_THROW(runPhases(h.recorder, ProgramPhase::recordingSetup), std::length_error);
  EXPECT_EQ(h.files.openCount(), 0);
  EXPECT_FALSE(h.receiver.isOpen());
  // Stops the test here if nothing was logged, since back() on an empty list is undefined.
  ASSERT_FALSE(h.logSink.lines.empty());
  EXPECT_TRUE(h.logSink.lines.back().ends_with(" end internal error")) << h.logSink.lines.back();
}

}  // namespace
}  // namespace fixlog
