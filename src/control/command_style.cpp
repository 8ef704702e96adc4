/*
 * Gives a CLI11 program one style of help, error messages and value checks. applyStyle installs
 * the help and version flags and the help layout on an app; parse then runs it and turns CLI11's
 * exceptions into output and an exit status, or into nothing when the program should go on. The
 * validators check option text while parsing, and numberOf and parseOptionDate turn text into
 * values with the same strict reading. The app needs its name before applyStyle, which copies it
 * into the version text.
 */
#include "control/command_style.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "state/version.h"

namespace fixlog::cli {
namespace {

constexpr size_t kWidth = 80;
// Where an option's description starts; a longer name puts it on a line of
// its own.
constexpr size_t kDescriptionColumn = 24;

// Words of `text` in lines of at most `width - indent` characters, each
// line after the first (or every line, `indentFirst`) led by `indent` blanks.
std::string wrapped(const std::string& text, size_t indent, bool indentFirst) {
  // The indent counts against the width on the first line too, even when it isn't written, because
  // the caller has then already filled those columns with the option's names.
  std::istringstream words(text);
  std::string word, line, out;
  bool first = true;
  auto flush = [&] {
    if (!first || indentFirst) out += std::string(indent, ' ');
    out += line + "\n";
    line.clear();
    first = false;
  };
  while (words >> word) {
    // A word too long for the width is never split: it gets a line to itself and runs over.
    if (!line.empty() && indent + line.size() + 1 + word.size() > kWidth) flush();
    line += (line.empty() ? "" : " ") + word;
  }
  // Empty text still gives one line end, so an option without a description doesn't run into the
  // next one.
  if (!line.empty() || first) flush();
  return out;
}

std::string namesOf(const CLI::Option& option) {
  std::string names;
  for (const std::string& name : option.get_snames()) names += (names.empty() ? "-" : ", -") + name;
  for (const std::string& name : option.get_lnames()) {
    names += (names.empty() ? "--" : ", --") + name;
  }
  // Only an option that must have a value shows its type; a flag expects none.
  if (option.get_expected_min() > 0) names += " " + option.get_type_name();
  return names;
}

std::string quotedArgument(const std::string& argument) {
  return "'" + argument + "'";
}

// What the first argument nobody took is.
std::string unexpected(const std::vector<std::string>& remaining) {
  if (remaining.empty()) return "unexpected argument";
  const std::string& first = remaining.front();
  // A lone "-" counts as an argument, not as an option.
  if (first.size() > 1 && first.front() == '-') return "unknown option " + quotedArgument(first);
  return "unexpected argument " + quotedArgument(first);
}

// CLI11 says "NAME: 1 required TYPE missing" for an option given without its
// value; this style says "NAME needs a value".
std::string plainMismatch(const std::string& message) {
  // "--rate: 1 required TEXT missing" becomes "--rate needs a value"; a message of another shape
  // passes unchanged.
  const size_t colon = message.find(": ");
  if (colon != std::string::npos && message.find(" required ") != std::string::npos &&
      message.ends_with(" missing")) {
    return message.substr(0, colon) + " needs a value";
  }
  return message;
}

// The whole text must be one finite number. strtod alone would skip leading blanks and give 0 for
// empty text, so both are refused first; after it, errno catches values out of range, the end
// pointer catches trailing characters as in "5x", and isfinite catches "inf" and "nan".
std::optional<double> strictNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

CLI::Validator rangeValidator(double low, double high, bool whole) {
  const std::string kind = whole ? "a whole number" : "a number";
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        // CLI11 takes an empty result as acceptance and other text as the error message. Both
        // bounds are included, and a whole number is judged by value, so "5.0" passes.
        const auto value = strictNumber(text);
        if (value && *value >= low && *value <= high && (!whole || std::floor(*value) == *value)) {
          return {};
        }
        return quotedArgument(text) + " is not " + kind + " from " + plainNumber(low) + " to " +
               plainNumber(high);
      },
      "");
}

// 2000 is a leap year, 1900 is not.
bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to be 1 to 12, since it indexes the table.
int daysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Digits only, exactly `count` of them.
std::optional<int> digits(std::string_view text, size_t count) {
  // The fixed length also keeps the sum from overflowing: callers ask for four digits at most.
  // Signs and blanks fail as non-digits.
  if (text.size() != count) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string plainNumber(double value) {
  char text[64];
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // 0.5 prints as "0.500000000" and is cut back to "0.5". Stripping stops at the decimal point, so
  // zeros before it stay, and a point left at the end goes too.
  std::snprintf(text, sizeof text, "%.9f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

CLI::Validator numberFrom(double low, double high) {
  return rangeValidator(low, high, false);
}

CLI::Validator wholeNumberFrom(double low, double high) {
  return rangeValidator(low, high, true);
}

// Gives 0 for text that is no number, which looks the same as a typed 0, so the text should have
// passed a validator first.
double numberOf(const std::string& text) {
  return strictNumber(text).value_or(0);
}

// Takes "1995-12-21" and, with dayFirstToo, "21-12-1995" as well; the places of the dashes tell
// the two apart. The length check comes first because the fixed positions below rely on ten
// characters.
std::optional<OptionDate> parseOptionDate(std::string_view text, bool dayFirstToo) {
  if (text.size() != 10) return std::nullopt;
  OptionDate date;
  if (text[4] == '-' && text[7] == '-') {
    auto year = digits(text.substr(0, 4), 4), month = digits(text.substr(5, 2), 2),
         day = digits(text.substr(8, 2), 2);
    if (!year || !month || !day) return std::nullopt;
    date = {*year, *month, *day};
  } else if (dayFirstToo && text[2] == '-' && text[5] == '-') {
    auto day = digits(text.substr(0, 2), 2), month = digits(text.substr(3, 2), 2),
         year = digits(text.substr(6, 4), 4);
    if (!year || !month || !day) return std::nullopt;
    date = {*year, *month, *day};
  } else {
    return std::nullopt;
  }
  // The month is tested before daysIn is called, which would otherwise read outside its table.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > daysIn(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::string helpText(const CLI::App& app, const std::string& usage) {
  std::string text = "Usage: " + usage + "\n\n" + wrapped(app.get_description(), 0, false);
  text += "\nOptions:\n";
  for (const CLI::Option* option : app.get_options()) {
    if (!option->nonpositional()) continue;
    std::string left = "  " + namesOf(*option);
    // At least one blank must separate names and description, so names of up to 23 characters,
    // margin included, share the line. "  -h, --help" is 12 long and is padded to 24.
    if (left.size() + 1 > kDescriptionColumn) {
      text += left + "\n" + wrapped(option->get_description(), kDescriptionColumn, true);
    } else {
      left.resize(kDescriptionColumn, ' ');
      text += left + wrapped(option->get_description(), kDescriptionColumn, false);
    }
  }
  return text;
}

void applyStyle(CLI::App& app, const std::string& usage) {
  app.set_help_flag("-h,--help", "show this text and end");
  app.set_version_flag("--version", app.get_name() + " " + FIXLOG_VERSION,
                       "show the version and end");
  // The formatter keeps its own copy of the usage line, because it runs later, when app.help() is
  // called.
  app.formatter(std::make_shared<CLI::FormatterLambda>(
      [usage](const CLI::App* shown, std::string, CLI::AppFormatMode) {
        return helpText(*shown, usage);
      }));
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err) {
  const std::string program = app.get_name();
  auto refuse = [&](const std::string& what) {
    err << program << ": " << what << " (see " << program << " --help)\n";
    return 2;
  };
  // Help or the version with a stray argument is a mistake, not a request;
  // so is asking for both at once.
  auto mistaken = [&]() -> std::optional<std::string> {
    // CLI11 reports help or version before it complains about leftover arguments, so they are
    // looked for here.
    if (!app.remaining().empty()) return unexpected(app.remaining());
    bool help = false, version = false;
    // The exception tells of only one of the two flags, so the raw arguments are searched for
    // both.
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      help = help || argument == "-h" || argument == "--help";
      version = version || argument == "--version";
    }
    if (help && version) return "--help and --version: give one of them";
    return std::nullopt;
  };
  // The order of the handlers matters: help and version derive from Success, and all of these
  // derive from ParseError, so a general handler placed earlier would swallow the special ones.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (auto mistake = mistaken()) return refuse(*mistake);
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    if (auto mistake = mistaken()) return refuse(*mistake);
    out << version.what() << "\n";
    return 0;
  } catch (const CLI::Success&) {
    out << app.help();
    return 0;
  } catch (const CLI::ExtrasError&) {
    return refuse(unexpected(app.remaining()));
  } catch (const CLI::ArgumentMismatch& error) {
    return refuse(plainMismatch(error.what()));
  } catch (const CLI::ParseError& error) {
    return refuse(error.what());
  }
  return std::nullopt;
}

}  // namespace fixlog::cli
