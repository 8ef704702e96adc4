/*
 * Runs the set-up form from scripted keystrokes or preset answers and checks what it leaves on the
 * screen, in the recorder's answers and in the data file. Keys are queued first, runPhases then
 * starts at the set-up phase and consumes them in question order: interval, file name, decimal
 * degrees, header. Configuration and injected failures therefore have to be in place before the
 * run. The later tests make the run fail early and check what recovery redraws, keeps and opens
 * under the next file number.
 */
#include <gtest/gtest.h>

#include "control/program.h"
#include "setup/recording_setup.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// GoogleTest builds a new fixture for each test, so no screen, file or answer carries over. The
// lower-case setUp is not the framework's SetUp hook: a test calls it itself, after changing the
// configuration.
class FirstFormTest : public ::testing::Test {
 protected:
  // Runs set-up with the answers typed; the receiver then says nothing more.
  void setUp(const std::string& typed) {
    h.keys.type(typed);
    runPhases(h.recorder, ProgramPhase::recordingSetup);
  }
  RecorderHarness h;
};

TEST_F(FirstFormTest, QuestionsAnswersAndFieldsInTheirPlaces) {
  h.recorder.config.nmeaMode = "1";
  setUp("4\rsurvey\rn\r\r");
  EXPECT_EQ(h.row(1).substr(0, 37), "Enter sampling frequency: 4   seconds");
  EXPECT_EQ(h.row(2), "Enter file to store data: SURVEY.000");
  EXPECT_EQ(h.row(3), "Output in decimal degrees (Y/N): n");
  EXPECT_EQ(h.row(5), "Enter header info below:");
  // The prompts on rows 1 and 2 are 26 characters long, so both fields begin at column 27. The
  // interval field has ended by column 30, and SURVEY.000 fills columns 27 to 36.
  EXPECT_EQ(h.cell(1, 27).background, 7);
  EXPECT_EQ(h.cell(1, 30).background, 0);
  EXPECT_EQ(h.cell(2, 27).foreground, 0);
  EXPECT_EQ(h.cell(2, 36).background, 7);  // the name shown in black on white
  EXPECT_EQ(h.cell(5, 1).foreground, 10);
  EXPECT_EQ(h.cell(6, 79).background, 7);
  EXPECT_EQ(h.cell(6, 80).background, 0);
  // Row 3 keeps the answer as typed, n, while the stored answer is the normalised N.
  EXPECT_EQ(h.recorder.state.answers.decimalDegrees, "N");
  EXPECT_EQ(h.recorder.state.answers.sampleInterval, 7);
  EXPECT_TRUE(h.files.exists("SURVEY.000"));
  EXPECT_EQ(h.files.contents("SURVEY.000"), "");  // no header line
}

// Answers given beforehand are shown and read as if typed: the screen and the
// data file are those of the typed run, and only the questions without one
// wait for keys.
TEST(FirstForm, GivenAnswersAreTakenAsIfTyped) {
  RecorderHarness typed;
  typed.keys.type("0\rharbour\rno\r\"Pier 4, day 2\"\r");
  runPhases(typed.recorder, ProgramPhase::recordingSetup);
  const struct {
    const char* keys;
    PresetAnswers given;
  } cases[] = {
      {"", {"0", "harbour", "no", "\"Pier 4, day 2\""}},
      {"no\r\"Pier 4, day 2\"\r", {"0", "harbour", std::nullopt, std::nullopt}},
      {"0\rharbour\r", {std::nullopt, std::nullopt, "no", "\"Pier 4, day 2\""}},
  };
  // Each case types keys only for the questions left as nullopt, in form order. The quotes let the
  // header hold a comma and are not written to the file.
  for (const auto& c : cases) {
    RecorderHarness h;
    h.recorder.devices.answers = c.given;
    h.keys.type(c.keys);
    runPhases(h.recorder, ProgramPhase::recordingSetup);
    SCOPED_TRACE(c.keys);
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(h.row(row), typed.row(row)) << row;
    EXPECT_EQ(h.files.contents("HARBOUR.000"), "Pier 4, day 2\r\n");
    EXPECT_EQ(h.recorder.state.answers.decimalDegrees, "N");
    EXPECT_EQ(h.recorder.state.answers.sampleInterval, typed.recorder.state.answers.sampleInterval);
  }
}

TEST_F(FirstFormTest, EmptyIntervalShowsFifteenOrTimesFiveInStandardMode) {
  setUp("\rx\r\r\r");
  // The slice starts at the blank before the field. The default 15 is shown as 15 * 5 = 75, but
  // the stored interval comes from 15 itself: 2 * 15 - 1 = 29.
  EXPECT_EQ(h.row(1).substr(25, 4), " 75 ");
  EXPECT_EQ(h.recorder.state.answers.sampleInterval, 29);
  RecorderHarness custom;
  custom.recorder.config.nmeaMode = "00";
  custom.keys.type("\rx\r\r\r");
  runPhases(custom.recorder, ProgramPhase::recordingSetup);
  EXPECT_EQ(custom.row(1).substr(25, 4), " 15 ");
}

// An interval beyond single precision, or one whose Standard-mode display
// (five times the answer) would be, is refused like one beyond double: the
// question is asked again and the run goes on with the next answer.
TEST(FirstForm, IntervalBeyondSinglePrecisionIsRefusedAsOverflow) {
  // Single precision ends near 3.4E38, so 4E38 is refused in either mode. 1E38 fits, but its
  // Standard-mode display would be 5E38, so mode "0" refuses it and mode "1" takes it.
  struct Case {
    const char* answer;
    const char* nmeaMode;
    bool refused;
  } cases[] = {
      {"1e99", "0", true}, {"-1e99", "0", true}, {"4E38", "1", true},
      {"1E38", "0", true}, {"1E38", "1", false}, {"1E400", "0", true},
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.config.nmeaMode = c.nmeaMode;
    h.keys.type(std::string(c.answer) + (c.refused ? "\r4\r" : "\r") + "survey\rY\r\r");
    runPhases(h.recorder, ProgramPhase::recordingSetup);
    SCOPED_TRACE(c.answer);
    if (c.refused) {
      if (std::string(c.nmeaMode) != "0") {  // else the next prompts overwrite them
        EXPECT_EQ(h.row(2).substr(0, 8), "Overflow");
      }
      EXPECT_EQ(h.recorder.state.answers.sampleInterval, 7);  // 4 doubled, made odd
    } else {
      // Doubling 1E38 still fits, and taking 1 off to make it odd is lost in single-precision
      // rounding.
      EXPECT_FLOAT_EQ(h.recorder.state.answers.sampleInterval, 2E38f);
    }
    // Shows that the answers stayed in step: had a refused interval been accepted, the 4 after it
    // would have gone to the file name question.
    EXPECT_EQ(h.recorder.state.naming.dataFileName, "SURVEY.000");
    EXPECT_FALSE(h.files.exists("SURVEY.001"));  // no recovery
  }
}

TEST_F(FirstFormTest, DecimalDegreesAnswers) {
  // Leading blanks are skipped and case is ignored; an answer beginning with n gives N, and the
  // others here, the empty one included, give Y.
  const std::pair<const char*, const char*> cases[] = {
      {"n", "N"}, {"No", "N"}, {"   n", "N"}, {"", "Y"}, {"y", "Y"}, {"x", "Y"}, {"0", "Y"}};
  for (auto [typed, stored] : cases) {
    RecorderHarness run;
    run.keys.type(std::string("1\rsurvey\r") + typed + "\r\r");
    runPhases(run.recorder, ProgramPhase::recordingSetup);
    EXPECT_EQ(run.recorder.state.answers.decimalDegrees, stored) << '"' << typed << '"';
  }
}

TEST_F(FirstFormTest, FileNameAnswers) {
  // Names are upper-cased and cut to eight characters before the .000. An answer of blanks gets
  // the same fallback name as an empty one, and quotes keep a comma in the name.
  const std::pair<const char*, const char*> cases[] = {{"survey", "SURVEY.000"},
                                                       {"abcdefghij", "ABCDEFGH.000"},
                                                       {"", "35595100.000"},
                                                       {"    ", "35595100.000"},
                                                       {"\"a,b\"", "A,B.000"}};
  for (auto [typed, name] : cases) {
    RecorderHarness run;
    run.keys.type(std::string("1\r") + typed + "\rY\r\r");
    runPhases(run.recorder, ProgramPhase::recordingSetup);
    EXPECT_EQ(run.recorder.state.naming.dataFileName, name) << '"' << typed << '"';
    EXPECT_TRUE(run.files.exists(name));
  }
}

TEST_F(FirstFormTest, HeaderLineIsTheFilesFirstLineAndACommaAsksAgainLower) {
  // The unquoted comma makes the first header answer invalid, so the question is asked again and
  // only the quoted answer reaches the file.
  setUp("1\rsurvey\rY\rsurvey,day\r\"survey,day\"\r");
  EXPECT_EQ(h.row(7), "Redo from start");
  EXPECT_EQ(h.files.contents("SURVEY.000"), "survey,day\r\n");
}

TEST(ResumedForm, OpensTheNextFileWithoutHeaderAndKeepsRowsOneToSix) {
  RecorderHarness h;
  h.keys.type("1\rsurvey\rY\rheader\r");
  h.receiver.fail(failure::kDeviceIoError);  // the entry line fails: recovery
  runPhases(h.recorder, ProgramPhase::recordingSetup);
  EXPECT_EQ(h.files.contents("SURVEY.000"), "header\r\n");
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  // The header was typed once and belongs to the first file; recovery neither asks for it again
  // nor copies it, though row 6 still shows it.
  EXPECT_EQ(h.files.contents("SURVEY.001"), "");
  EXPECT_EQ(h.row(1).substr(0, 26), "Enter sampling frequency: ");
  EXPECT_EQ(h.row(2), "Enter file to store data: SURVEY.001");
  EXPECT_EQ(h.row(6), "header");
  EXPECT_EQ(h.recorder.state.answers.sampleInterval, 1);  // adjusted once only
}

TEST(ResumedForm, EarlyFailureStillLeavesTheTagFieldAndIntervalReady) {
  RecorderHarness h;
  h.files.failCreate("SURVEY.000", std::string(failure::kPermissionDenied));
  // No header answer is typed, because the refused create cuts the first set-up short. The state
  // checked below must be ready all the same: interval 5 becomes 2 * 5 - 1 = 9.
  h.keys.type("5\rsurvey\rY\r");
  runPhases(h.recorder, ProgramPhase::recordingSetup);
  EXPECT_TRUE(h.files.exists("SURVEY.001"));
  EXPECT_EQ(h.recorder.state.tag.fieldLength, 40);
  EXPECT_TRUE(h.recorder.state.tag.slotsCreated);
  EXPECT_EQ(h.recorder.state.answers.sampleInterval, 9);
  // The row's text comes back without its trailing blanks, so only the background colour below can
  // tell a drawn empty field from none.
  EXPECT_EQ(h.row(19).size(), 0u);  // the field is drawn (blanks, black on white)
  EXPECT_EQ(h.cell(19, 39).background, 7);
}

}  // namespace
}  // namespace fixlog
