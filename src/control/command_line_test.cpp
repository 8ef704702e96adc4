/*
 * Checks handleCommandLine through run(), which passes arguments as a shell would and collects the
 * exit status, the --init flag and both output streams. Tests that need the other members receive
 * the whole CommandLine through a pointer. Three outcomes are told apart: go on (no status,
 * nothing printed), help or version (status 0, text on out) and a bad argument (status 2, one line
 * on err).
 */
#include "control/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace fixlog {
namespace {

struct Outcome {
  std::optional<int> status;
  bool init = false;
  std::string out, err;
};

// Puts the program name in front, because parsing starts after argv[0]. The vector is taken by
// value, so the insertion leaves the caller's list alone. No null pointer follows the last
// argument; argc alone marks the end.
Outcome run(std::vector<const char*> arguments, CommandLine* given = nullptr) {
  arguments.insert(arguments.begin(), "fixlog");
  std::ostringstream out, err;
  const CommandLine line =
      handleCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
  if (given) *given = line;
  return {line.exitStatus, line.init, out.str(), err.str()};
}

TEST(CommandLine, NoArgumentsRunsTheProgram) {
  const Outcome outcome = run({});
  EXPECT_FALSE(outcome.status.has_value());
  EXPECT_FALSE(outcome.init);
  EXPECT_EQ(outcome.out + outcome.err, "");
}

TEST(CommandLine, InitAsksForTheFirstSettings) {
  const Outcome outcome = run({"--init"});
  EXPECT_FALSE(outcome.status.has_value());
  EXPECT_TRUE(outcome.init);
  EXPECT_EQ(outcome.out + outcome.err, "");
  // --init takes no value, so SURVEY is left over as a stray argument.
  EXPECT_EQ(run({"--init", "SURVEY"}).status, 2);
}

TEST(CommandLine, HelpAndVersion) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = run({option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_TRUE(help.out.starts_with(
        "Usage: fixlog [ANSWERS] [--no-screen] | --init | --tag TEXT | --status\n"))
        << help.out;
    EXPECT_EQ(help.err, "");
  }
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("fixlog ") + FIXLOG_VERSION + "\n");
}

// Anything else is a bad option: one line on stderr, status 2.
TEST(CommandLine, AnyOtherArgumentIsBad) {
  // The list covers unknown options, stray words, answers their question refuses, a missing value,
  // and pairs that exclude one another. --version with --help is refused although each alone gives
  // 0.
  for (const auto& arguments :
       std::vector<std::vector<const char*>>{{"-x"},
                                             {"--verbose"},
                                             {"SURVEY"},
                                             {"--help", "extra"},
                                             {"--version", "--help"},
                                             {"--interval", "five"},
                                             {"--file", "a,b"},
                                             {"--decimal", "maybe"},
                                             {"--header", "Pier 4, day 2"},
                                             {"--tag"},
                                             {"--tag", "A", "--status"},
                                             {"--status", "--no-screen"},
                                             {"--file", "auto", "--tag", "A"},
                                             {"--init", "--status"}}) {
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments[0];
    EXPECT_EQ(outcome.out, "");
    // One line end, together with the fixed start and finish below, proves that the message is a
    // single complete line with no help text after it.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("fixlog: ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(" (see fixlog --help)\n")) << outcome.err;
  }
  EXPECT_EQ(run({"--help", "extra"}).err,
            "fixlog: unexpected argument 'extra' (see fixlog --help)\n");
  EXPECT_EQ(run({"--verbose"}).err, "fixlog: unknown option '--verbose' (see fixlog --help)\n");
  // The middle part is the validator's own text; the option name before it and the hint after it
  // are added around it.
  EXPECT_EQ(run({"--decimal", "maybe"}).err,
            "fixlog: --decimal: 'maybe': not Y or N (see fixlog --help)\n");
}

// The answers are kept as typed (FILE's auto as the empty answer); the rest
// stay to be asked.
TEST(CommandLine, AnswersAndModes) {
  CommandLine given;
  const Outcome outcome =
      run({"--interval", "5", "--file", "auto", "--header", "", "--no-screen"}, &given);
  EXPECT_FALSE(outcome.status.has_value()) << outcome.err;
  EXPECT_EQ(given.answers.interval, "5");
  // An optional without a value does not equal "", so this also proves that the answer was given
  // and its question need not be asked.
  EXPECT_EQ(given.answers.file, "");
  EXPECT_EQ(given.answers.header, "");
  EXPECT_FALSE(given.answers.decimal.has_value());
  EXPECT_TRUE(given.noScreen);
  // The optional tag counts as true when it holds a value, even an empty one, so this checks that
  // no tag was given at all.
  EXPECT_FALSE(given.status || given.tag);

  CommandLine tag;
  // The comma is allowed here, while the header "Pier 4, day 2" is refused above: a tag does not
  // pass through presetAnswer.
  EXPECT_FALSE(run({"--tag", "Pier 4, post 2"}, &tag).status.has_value());
  EXPECT_EQ(tag.tag, "Pier 4, post 2");
  CommandLine status;
  EXPECT_FALSE(run({"--status"}, &status).status.has_value());
  EXPECT_TRUE(status.status);
}

}  // namespace
}  // namespace fixlog
