/*
 * Declares fixlog's options to CLI11, says which exclude one another, and parses once. The options
 * hold references into one local CommandLine, which the parse fills, so every declaration comes
 * before that call. presetAnswer judges each recording answer twice, first as the check and then
 * for the value to keep.
 */
#include "control/command_line.h"

#include <stdexcept>

#include "config/preset_answers.h"
#include "control/command_style.h"

namespace fixlog {

namespace {

// The help test compares the first line of the help with this text, so both change together.
constexpr const char* kUsage = "fixlog [ANSWERS] [--no-screen] | --init | --tag TEXT | --status";

}  // namespace

CommandLine handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err) {
  CLI::App app("Records an NMEA 0183 receiver's positions; run it where FIXLOG.CFG is.", "fixlog");
  cli::applyStyle(app, kUsage);
  CommandLine line;
  // Each answer is checked as its question checks a typed one.
  auto answer = [&](const char* name, StartUpQuestion question, const char* type,
                    const char* description) {
    // The callbacks run inside cli::parse, after this call has returned, so they hold the question
    // by value.
    return app
        .add_option_function<std::string>(
            name,
            [&line, question](const std::string& text) {
              // Keeps what presetAnswer returns, not the raw text: "auto" for the file is stored
              // as an empty answer, which still counts as given.
              presetSlot(line.answers, question) = presetAnswer(question, text);
            },
            description)
        ->type_name(type)
        ->check(CLI::Validator(
            [question](const std::string& text) {
              // A CLI11 validator reports a mistake as returned text and success as an empty
              // string, so the exception is turned into text here: "maybe" for --decimal gives
              // "'maybe': not Y or N".
              try {
                presetAnswer(question, text);
              } catch (const std::invalid_argument& mistake) {
                return "'" + text + "': " + mistake.what();
              }
              return std::string();
            },
            ""));
  };
  // Kept as a list so that the loop below can bar each one from the three other modes; a new
  // recording option belongs here too.
  std::vector<CLI::Option*> recording = {
      answer("--interval", StartUpQuestion::interval, "SECONDS",
             "ANSWERS: the sampling frequency's answer (as INTERVAL in FIXLOG.DEV)"),
      answer("--file", StartUpQuestion::file, "NAME|auto",
             "the data file's name, or auto for the automatic name (as FILE)"),
      answer("--decimal", StartUpQuestion::decimal, "Y|N",
             "positions in decimal degrees (Y) or degrees and minutes (N) (as DECIMAL)"),
      answer("--header", StartUpQuestion::header, "TEXT",
             "the header line; empty for none (as HEADER)"),
      app.add_flag("--no-screen", line.noScreen,
                   "draw no status screen: the events go to stderr, one line each (also when "
                   "standard output is not a terminal)"),
  };
  auto* init = app.add_flag("--init", line.init,
                            "write a first FIXLOG.CFG and FIXLOG.DEV here (never over a file), "
                            "and end");
  auto* tag = app.add_option("--tag", line.tag,
                             "hand TEXT to the FIXLOG recording in this directory as a tag for "
                             "its next record, and exit")
                  ->type_name("TEXT");
  auto* status = app.add_flag("--status", line.status,
                              "print the current file, last record, fix and counts of the FIXLOG "
                              "recording in this directory, and exit");
  // CLI11 makes an exclusion work in both directions, so each pair is named once.
  tag->excludes(status);
  init->excludes(tag);
  init->excludes(status);
  for (CLI::Option* option : recording) {
    for (CLI::Option* other : {init, tag, status}) option->excludes(other);
  }
  line.exitStatus = cli::parse(app, argc, argv, out, err);
  return line;
}

}  // namespace fixlog
