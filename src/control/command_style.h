#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace fixlog::cli {

// The one command-line style of fixlog, fixlog-sim and fixlog-export: -h and
// --help, --version, the same help layout and the same one-line errors.
//
// `usage` is the usage line without "Usage: " (e.g. "fixlog-sim [OPTIONS]
// PATH"); the app's description is the one-line summary under it.
void applyStyle(CLI::App& app, const std::string& usage);

// Parses the arguments. Gives the exit status when they end the program
// before it starts (0 after --help or --version, 2 after one line on `err`
// naming what is wrong), nothing when the program should run.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err);

// The help text: "Usage: " and the usage line, the summary, then every
// option with its description, wrapped at 80 columns.
std::string helpText(const CLI::App& app, const std::string& usage);

// A number as a person writes it: no exponent, no trailing zeros
// (86400, -24, 0.001).
std::string plainNumber(double value);

// Validators for an option read as text: the whole text is a number (or a
// whole number) from `low` to `high`. Their message names the range in plain
// numbers; CLI11 puts the option's name before it.
CLI::Validator numberFrom(double low, double high);
CLI::Validator wholeNumberFrom(double low, double high);
// The number a validated text holds.
double numberOf(const std::string& text);

struct OptionDate {
  int year = 0, month = 0, day = 0;
};
// A date option: ISO 8601 YYYY-MM-DD, or, where an older script may still
// give it, DD-MM-YYYY (`dayFirstToo`). Years 1 to 9999, real days only.
std::optional<OptionDate> parseOptionDate(std::string_view text, bool dayFirstToo);

}  // namespace fixlog::cli
