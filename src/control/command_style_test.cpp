/*
 * Runs a small example program through the shared command-line style and judges it by its exit
 * status and by what it wrote to the two streams. The parsing tests build an Example, pass
 * arguments to its run method and inspect the returned Outcome and the bound fields. The number
 * and date helpers need no program and are called directly from tables of cases. Expected texts
 * are compared to the letter, so a change of wording or layout in the style has to be made here
 * too.
 */
#include "control/command_style.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace fixlog::cli {
namespace {

// An empty status means the program should start; a number is the exit status that ends it first.
struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

// A small program in the common style: a ranged number, a whole number, a
// flag and a file.
struct Example {
  // The second argument is the program's name, which comes back in the error lines and in the
  // version line.
  CLI::App app{"Turns survey files into something else, for the tests of the style.", "example"};
  // Kept as text because the validators judge the typed text; numberOf turns it into a number
  // afterwards.
  std::string offset, gap;
  bool quiet = false;
  std::vector<std::string> files;

  // The options hold references to the fields above, so parsing must happen while this same object
  // is alive and in place.
  Example() {
    applyStyle(app, "example [OPTIONS] FILE...");
    app.add_option("--hour-offset", offset, "hours added to UTC")
        ->type_name("H")
        ->check(numberFrom(-24, 24));
    app.add_option("--gap", gap,
                   "seconds without a record that start a new segment; a long description "
                   "that has to be wrapped before the eightieth column of the terminal")
        ->type_name("SECONDS")
        ->check(wholeNumberFrom(0, 86400));
    app.add_flag("-q,--quiet", quiet, "say nothing");
    app.add_option("FILE", files, "data files");
  }

  Outcome run(std::vector<const char*> arguments) {
    // The list is taken by value so that the program name can go in front, where argv[0] belongs.
    arguments.insert(arguments.begin(), "example");
    std::ostringstream out, err;
    const auto status = parse(app, static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {status, out.str(), err.str()};
  }
};

TEST(CommandStyle, ErrorsNameTheOptionAndTheRangeInPlainNumbers) {
  const struct {
    std::vector<const char*> arguments;
    const char* message;
  } cases[] = {
      {{"--gap", "-5"}, "--gap: '-5' is not a whole number from 0 to 86400"},
      {{"--gap", "1.5"}, "--gap: '1.5' is not a whole number from 0 to 86400"},
      {{"--gap", "ten"}, "--gap: 'ten' is not a whole number from 0 to 86400"},
      {{"--hour-offset", "30"}, "--hour-offset: '30' is not a number from -24 to 24"},
      {{"--hour-offset", "-24.5"}, "--hour-offset: '-24.5' is not a number from -24 to 24"},
      {{"--hour-offset", "nan"}, "--hour-offset: 'nan' is not a number from -24 to 24"},
      {{"--gap"}, "--gap needs a value"},
      // An unknown option is named even when the files are missing too.
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-z", "A.000"}, "unknown option '-z'"},
  };
  for (const auto& c : cases) {
    // A new program for each case, so no value or count from an earlier parse can affect the next.
    Example example;
    const Outcome outcome = example.run(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.message;
    // The whole line is compared: a lone --gap gives "example: --gap needs a value (see example
    // --help)".
    EXPECT_EQ(outcome.err, std::string("example: ") + c.message + " (see example --help)\n");
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(CommandStyle, ValuesInRangeAreTaken) {
  Example example;
  // -8 must be taken as the option's value although it starts with a dash, and 0 is the lowest gap
  // allowed.
  const Outcome outcome =
      example.run({"--hour-offset", "-8", "--gap", "0", "-q", "SURVEY.000", "SURVEY.001"});
  EXPECT_FALSE(outcome.status.has_value()) << outcome.err;
  EXPECT_EQ(numberOf(example.offset), -8);
  EXPECT_EQ(numberOf(example.gap), 0);
  EXPECT_TRUE(example.quiet);
  EXPECT_EQ(example.files, (std::vector<std::string>{"SURVEY.000", "SURVEY.001"}));
}

TEST(CommandStyle, HelpIsUsageSummaryThenOptionsWithinEightyColumns) {
  for (const char* option : {"-h", "--help"}) {
    Example example;
    const Outcome outcome = example.run({option});
    EXPECT_EQ(outcome.status, 0);
    std::istringstream lines(outcome.out);
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      shown.push_back(line);
    }
    // Stops the test before the fixed lines are indexed: five of them, then at least one option.
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[0], "Usage: example [OPTIONS] FILE...");
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(shown[2], "Turns survey files into something else, for the tests of the style.");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[4], "Options:");
    EXPECT_NE(outcome.out.find("\n  -h, --help            show this text and end\n"),
              std::string::npos)
        << outcome.out;
    // Descriptions start after 24 columns. The first piece has 52 characters and ends at column
    // 76; " long" would reach 81, so it moves to the next line.
    EXPECT_NE(outcome.out.find("\n  --gap SECONDS         seconds without a record that start a "
                               "new segment; a\n                        long description"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\n  -q, --quiet           say nothing\n"), std::string::npos);
  }
}

TEST(CommandStyle, VersionIsTheBuildsOne) {
  Example example;
  const Outcome outcome = example.run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, std::string("example ") + FIXLOG_VERSION + "\n");
}

TEST(CommandStyle, PlainNumbers) {
  // 1e12 would tempt a general format into an exponent, and six significant digits would turn
  // 179.99999 into 180.
  const struct {
    double value;
    const char* text;
  } cases[] = {{86400, "86400"},        {-24, "-24"},
               {0.001, "0.001"},        {0, "0"},
               {1e12, "1000000000000"}, {179.99999, "179.99999"},
               {-89.9, "-89.9"}};
  for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.text) << c.value;
}

TEST(CommandStyle, DatesAreIsoAndTheOldDayFirstFormWhereAllowed) {
  const struct {
    const char* text;
    bool dayFirstToo;
    // Empty where the text must be refused.
    std::optional<std::array<int, 3>> date;  // year, month, day
  } cases[] = {
      {"2024-06-01", false, std::array{2024, 6, 1}},
      {"2024-02-29", false, std::array{2024, 2, 29}},
      {"2023-02-29", false, std::nullopt},
      {"2000-02-29", true, std::array{2000, 2, 29}},
      {"1900-02-29", true, std::nullopt},
      {"2024-13-01", false, std::nullopt},
      {"2024-04-31", false, std::nullopt},
      {"01-06-2024", true, std::array{2024, 6, 1}},
      {"01-06-2024", false, std::nullopt},
      {"31-12-1999", true, std::array{1999, 12, 31}},
      {"2024-6-1", true, std::nullopt},
      {"2024-06-01x", true, std::nullopt},
      {"20240601", true, std::nullopt},
      {"+024-06-01", true, std::nullopt},
      {"", true, std::nullopt},
  };
  // 2000 is a leap year because 400 divides it, 1900 is not. "+024-06-01" has the right length and
  // dashes, but a sign is no digit.
  for (const auto& c : cases) {
    const auto date = parseOptionDate(c.text, c.dayFirstToo);
    // Ends the test on a mismatch, so the expected date is read below only when it exists.
    ASSERT_EQ(date.has_value(), c.date.has_value()) << c.text;
    if (date) {
      EXPECT_EQ((std::array{date->year, date->month, date->day}), *c.date) << c.text;
    }
  }
}

}  // namespace
}  // namespace fixlog::cli
