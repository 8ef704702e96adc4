// fixlog-export: the recorder's data files as GPX, GeoJSON, CSV, KML, SVG or PNG,
// or as a survey report in HTML or PDF.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "config/device_file.h"
#include "control/command_style.h"
#include "csv_writer.h"
#include "export_text.h"
#include "geojson_writer.h"
#include "gpx_writer.h"
#include "hour_offset_file.h"
#include "kml_writer.h"
#include "pdf_printer.h"
#include "png_renderer.h"
#include "quality_reader.h"
#include "report_html.h"
#include "survey_reader.h"
#include "svg_writer.h"

namespace fixlog::exporter {
namespace {

constexpr const char* kProgram = "fixlog-export";

constexpr const char* kSummary =
    "Writes FIXLOG data files as GPX, GeoJSON, CSV, KML, a picture or a report.";

// The command line as parsed. An empty string or an empty optional means the option was not given,
// and the functions below then choose the fallback; the values were checked during parsing, so
// nothing here checks them again.
struct Options {
  std::vector<std::string> files;
  std::string format = "gpx";
  std::string output;
  std::string date;
  std::optional<double> hourOffset;
  int gapSeconds = 600;
  std::string minFix;
  std::optional<double> maxHdop;
  std::string log;
  std::string browser;
};

// Messages go to standard error because standard output may be carrying the export itself.
void note(const std::string& text) {
  std::cerr << kProgram << ": " << text << "\n";
}

// Reads a whole file unchanged; `error` is set only when nothing is returned. A directory is
// turned away first, since opening one as a stream can succeed and fail only at the read.
std::optional<std::string> readBytes(const std::string& path, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream bytes;
  // An empty file puts no characters in and sets the fail bit of `bytes`, not of `in`, so it comes
  // back as an empty string and not as an error.
  bytes << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return bytes.str();
}

// Keeps the slash, so a file name can be appended either way: "data/S.000" gives "data/", and
// "S.000" gives an empty string, the current folder.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The hours the recorder added to UTC: the option, else item 21 of the
// FIXLOG.CFG beside the first file, else none.
double hourOffset(const Options& options, const std::string& firstFile) {
  // Tests whether the option was given, not its value: --hour-offset 0 also keeps FIXLOG.CFG from
  // being read.
  if (options.hourOffset) return *options.hourOffset;
  const std::string config = directoryOf(firstFile) + "FIXLOG.CFG";
  std::string error;
  const auto bytes = readBytes(config, error);
  if (!bytes) {
    note("note: no " + config + " (" + error + "): times taken as UTC; see --hour-offset");
    return 0;
  }
  const auto offset = hourOffsetOfConfig(*bytes);
  if (!offset) {
    note("note: " + config + " has no hour offset (item 21): times taken as UTC");
    return 0;
  }
  return *offset;
}

// The date of the first record: --date, else the receiver's date in the
// quality rows, else the automatic name, else the first file's last change
// on the recorder's local clock (with a warning: a copy has the copy's time).
std::optional<DateRule> dateRule(const Options& options, const DataFileName& first, double offset,
                                 const std::optional<ClockReading>& fromRows) {
  DateRule rule;
  if (!options.date.empty()) {
    rule.kind = DateRule::Kind::given;
    // Dereferenced unchecked: the option's validator in main has already refused a text that
    // parseIsoDate cannot read.
    rule.reading.date = *parseIsoDate(options.date);
    return rule;
  }
  if (fromRows) {
    // The first dated row belongs to one of the first records.
    rule.kind = DateRule::Kind::before;
    rule.reading = *fromRows;
    return rule;
  }
  if (auto named = automaticNameTime(first.baseName)) {
    rule.kind = DateRule::Kind::before;
    rule.reading = *named;
    return rule;
  }
  struct stat info {};
  // The caller prints errno for an empty result, so no call that could change it may come between
  // this stat and the return.
  if (stat(first.path.c_str(), &info) != 0) return std::nullopt;
  // Shifts the UTC modification time to the recorder's clock; offsets may be fractions of an hour,
  // e.g. 5.5 gives 19800 seconds.
  const int64_t local = int64_t{info.st_mtim.tv_sec} + std::llround(offset * 3600);
  int64_t days = local / 86400, seconds = local % 86400;
  // Division truncates towards zero, so a time before 1970 leaves a negative rest: -1 gives day 0
  // and second -1, put right here to day -1 and second 86399.
  if (seconds < 0) seconds += 86400, --days;
  rule.kind = DateRule::Kind::after;
  rule.reading = {civilFromDays(days), static_cast<int>(seconds)};
  note("warning: " + first.fileName +
       " has no quality rows with a date, no automatic name and no --date was given: dates "
       "from its modification time (" +
       isoDateTime(local).substr(0, 10) + "), which a copy does not keep");
  return rule;
}

// Compares device and inode instead of the paths, so "./S.000", a symbolic link and a hard link
// all count as the file they lead to. A path that does not exist equals none.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isOneOf(const std::string& output, const std::vector<SourceFile>& files) {
  for (const SourceFile& file : files) {
    if (sameFile(output, file.name.path)) return true;
  }
  return false;
}

// Writes the five text formats. png, html and pdf are handled in `run` before it gets here, and
// the names are compared exactly, which relies on the lower case that option parsing stores.
void writeFormat(const std::string& format, const Survey& survey, std::ostream& out) {
  if (format == "gpx") writeGpx(survey, out);
  if (format == "geojson") writeGeoJson(survey, out);
  if (format == "csv") writeCsv(survey, out);
  if (format == "kml") writeKml(survey, out);
  if (format == "svg") writeSvg(survey, out);
}

// The quality file beside each data file, when there is one.
std::map<std::string, QualityRows> readQualityFiles(const std::vector<SourceFile>& files) {
  std::map<std::string, QualityRows> rows;
  for (const SourceFile& file : files) {
    const std::string path = qualityPathOf(file.name.path);
    struct stat info {};
    // Having no quality file is normal and passes without a word; one that exists but cannot be
    // read is reported, and the export goes on.
    if (stat(path.c_str(), &info) != 0) continue;
    std::string error;
    if (auto bytes = readBytes(path, error)) {
      // Keyed by the bare file name, not the path, the same names that `run` hands to
      // firstRowReading.
      rows[file.name.fileName] = parseQualityFile(*bytes);
    } else {
      note(path + ": " + error + "; its data file is exported without it");
    }
  }
  return rows;
}

// The event log of the survey's runs: --log, else the LOG that the FIXLOG.DEV
// beside the first file names (relative to that folder), else FIXLOG.LOG there.
SurveyEvents readEventLog(const Options& options, const std::string& firstFile,
                          const Survey& survey) {
  const std::string folder = directoryOf(firstFile);
  std::string path = options.log;
  std::string error;
  if (path.empty()) {
    path = folder + "FIXLOG.LOG";
    if (auto device = readBytes(folder + "FIXLOG.DEV", error)) {
      try {
        const std::string named = fixlog::parseDeviceFile(*device).log;
        if (named.empty()) {
          // A device file that turns logging off ends the search: FIXLOG.LOG is not tried, even if
          // one lies in the folder.
          note("note: " + folder + "FIXLOG.DEV says LOG = off: outages and backups not known");
          return {};
        }
        // An absolute name stands as it is; "RUN.LOG" beside "data/S.000" becomes "data/RUN.LOG".
        path = named.front() == '/' ? named : folder + named;
      } catch (const fixlog::DeviceFileError&) {
        // The recorder would not have run with it either: the default stands.
      }
    }
  }
  // Also the way out for a missing log: the report is still written, with no events, and the exit
  // status is not touched.
  const auto bytes = readBytes(path, error);
  if (!bytes) {
    note("note: no event log " + path + " (" + error +
         "): outages and backups not known; see --log");
    return {};
  }
  return eventsOfSurvey(parseEventLog(*bytes), survey);
}

// The report, as HTML, or printed to PDF by the browser.
int writeReport(const Options& options, const Survey& survey, const std::vector<SourceFile>& files,
                int status) {
  std::vector<std::string> names;
  for (const SourceFile& file : files) names.push_back(utf8Text(file.name.fileName));
  // `files` must not be empty; `run` has returned before this point if no data file could be read.
  const SurveyEvents events = readEventLog(options, files.front().name.path, survey);
  const Report report = buildReport(survey, names, events);
  if (options.format == "html") {
    // Stays unopened when the report goes to standard output. `out` below refers to one stream or
    // the other, so the writing and the check for errors are shared.
    std::ofstream file;
    if (!options.output.empty()) file.open(options.output, std::ios::binary | std::ios::trunc);
    std::ostream& out = options.output.empty() ? std::cout : file;
    if (out) writeHtmlReport(survey, report, out);
    // Pushes buffered text out before the stream is tested; a full disk may show only here or at
    // the close.
    out.flush();
    if (!options.output.empty()) file.close();
    if (!out) {
      note((options.output.empty() ? std::string("standard output") : options.output) +
           ": cannot write: " + std::strerror(errno));
      return 1;
    }
    // Not simply 0: `status` is already 1 if one of several data files could not be read, though
    // the report of the others was written.
    return status;
  }
  if (options.output.empty() && isatty(STDOUT_FILENO)) {
    note("a PDF is not for the terminal: give -o FILE or redirect the output");
    return 1;
  }
  // Looked up before the HTML is built, so a missing browser is reported without that work.
  const auto browser = findBrowser(options.browser);
  if (!browser) {
    note(options.browser.empty()
             ? "no Chromium to print the PDF with (chromium, chromium-browser or google-chrome "
               "on PATH): install one (Debian: apt install chromium) or give --browser PROGRAM; "
               "--format html writes the same report for any browser to print"
             : options.browser + ": no such program to print the PDF with");
    return 1;
  }
  std::ostringstream html;
  writeHtmlReport(survey, report, html);
  std::cout.flush();
  // A returned value is the error message; an empty one means the PDF was written.
  if (auto error = printPdf(html.str(), options.output, *browser)) {
    note(*error);
    return 1;
  }
  return status;
}

// Takes the survey from files to output: sort out the names, read the bytes, settle offset and
// date, build the survey, attach and filter quality, then write. Returns 0 if all went well and 1
// if nothing could be written or a data file could not be read.
int run(const Options& options) {
  int status = 0;
  std::vector<DataFileName> names;
  for (const std::string& path : options.files) {
    if (auto name = dataFileName(path)) {
      names.push_back(*name);
    } else if (path.ends_with(".csv") && dataFileName(path.substr(0, path.size() - 4))) {
      // "S.000.csv" less its last four characters is "S.000", a data file's name. A pattern such
      // as S.* brings these along, so they are passed over without a message.
      continue;  // a quality file: read beside its data file
    } else {
      // Only a message: a stray name does not change the exit status, unlike a data file that
      // cannot be read.
      note(path + ": not a data file (NAME.000, NAME.001, ...); left out");
    }
  }
  // From here on the front file is the first of the recording, whatever order the command line
  // had; its folder and name decide the configuration, the date and the event log.
  names = orderDataFiles(names);
  std::vector<SourceFile> files;
  for (const DataFileName& name : names) {
    std::string error;
    if (auto bytes = readBytes(name.path, error)) {
      files.push_back({name, std::move(*bytes)});
    } else {
      note(name.path + ": " + error);
      // The remaining files are still exported, but the exit status tells that the result is
      // incomplete.
      status = 1;
    }
  }
  if (files.empty()) {
    note("no data file to read");
    return 1;
  }
  // Must come before any output is opened, because opening truncates: `-o S.000` would empty the
  // recording.
  if (!options.output.empty() && isOneOf(options.output, files)) {
    note(options.output + " is one of the data files; it is left as it is");
    return 1;
  }

  SurveyOptions surveyOptions;
  // Comes before the date rule, which needs the offset to turn modification times and quality rows
  // into the recorder's local time.
  surveyOptions.hourOffset = hourOffset(options, files.front().name.path);
  std::map<std::string, QualityRows> rows = readQualityFiles(files);
  std::vector<std::string> fileNames;
  for (const SourceFile& file : files) fileNames.push_back(file.name.fileName);
  const auto rule = dateRule(options, files.front().name, surveyOptions.hourOffset,
                             firstRowReading(rows, fileNames, surveyOptions.hourOffset));
  if (!rule) {
    note(files.front().name.path + ": " + std::strerror(errno));
    return 1;
  }
  surveyOptions.date = *rule;
  surveyOptions.gapSeconds = options.gapSeconds;
  Survey survey = buildSurvey(files, surveyOptions,
                              [](const std::string& file, int line, const std::string& what) {
                                note(file + ":" + std::to_string(line) + ": " + what);
                              });
  // Must precede the filter below, which judges each record by the quality row attached to it.
  if (!rows.empty()) attachQuality(survey, rows);
  // Frees the parsed rows, and the next loop the raw text, before the writers need memory of their
  // own. The names in `files` stay, as the report still lists them.
  rows.clear();
  // The survey now holds all an export takes from the data files' text.
  for (SourceFile& file : files) file.text = std::string();
  QualityFilter filter;
  if (!options.minFix.empty()) filter.minFixLevel = fixLevelNamed(options.minFix);
  filter.maxHdop = options.maxHdop;
  filterByQuality(survey, filter);

  if (options.format == "gpx" || options.format == "kml") {
    // Counted after filtering, so the note covers only positions that are still in the survey.
    if (const size_t untimed = survey.untimedCount()) {
      note("note: " + std::to_string(untimed) +
           (untimed == 1 ? " position has no time and is" : " positions have no time and are") +
           " left out of the track (an earlier group of a line, or a line of positions only); "
           "csv and geojson keep every position");
    }
  }
  if (options.format == "html" || options.format == "pdf") {
    return writeReport(options, survey, files, status);
  }
  if (options.format == "png") {
    if (options.output.empty() && isatty(STDOUT_FILENO)) {
      note("a PNG is not for the terminal: give -o FILE or redirect the output");
      return 1;
    }
    // The picture is drawn once, as SVG, and the PNG is rendered from that text, so the two
    // formats cannot drift apart.
    std::ostringstream svg;
    writeSvg(survey, svg);
    std::cout.flush();
    if (auto error = renderPng(svg.str(), options.output)) {
      note(*error);
      return 1;
    }
    return status;
  }

  if (options.output.empty()) {
    writeFormat(options.format, survey, std::cout);
    std::cout.flush();
    if (!std::cout) {
      note("cannot write to standard output");
      return 1;
    }
    return status;
  }
  // Opened only now, so any failure above leaves an existing output file untouched.
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (out) writeFormat(options.format, survey, out);
  // Closing writes out the rest of the buffer and sets the fail bit if that fails. It also does so
  // for a file that never opened, so the one check below covers opening, writing and closing.
  out.close();
  if (!out) {
    note(options.output + ": cannot write: " + std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace
}  // namespace fixlog::exporter

// Only parses and checks the options; `run` does the work. Exit status 2 stands for a command line
// without a data file.
int main(int argc, char** argv) {
  using namespace fixlog::exporter;
  namespace cli = fixlog::cli;
  // Declared before `app`, which keeps references to these fields and fills them while parsing.
  Options options;
  CLI::App app(kSummary, kProgram);
  cli::applyStyle(app, "fixlog-export [OPTIONS] FILE...");
  app.add_option("-f,--format", options.format,
                 "gpx (GPX 1.1, the default), geojson, csv, kml, svg (a picture of the track), "
                 "png (the picture rendered), html (the survey report) or pdf (the report "
                 "printed by Chromium)")
      ->type_name("FORMAT")
      ->transform(CLI::Validator(
          [](std::string& text) {
            std::string lower;
            for (char c : text)
              lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const char* format :
                 {"gpx", "geojson", "csv", "kml", "svg", "png", "html", "pdf"}) {
              if (lower == format) {
                // Writes the lower-case name back into the option, so `-f GeoJSON` reaches the
                // exact comparisons in `run` as "geojson".
                text = lower;
                // For CLI11 an empty string means the value is accepted; any other text is the
                // error message.
                return std::string();
              }
            }
            return "'" + text + "' is not gpx, geojson, csv, kml, svg, png, html or pdf";
          },
          ""));
  app.add_option("-o,--output", options.output, "write to FILE instead of standard output")
      ->type_name("FILE");
  app.add_option("--date", options.date,
                 "date of the first record (default: from an automatic name DDDYYHHM, else from "
                 "the first file's modification time)")
      ->type_name("YYYY-MM-DD")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return parseIsoDate(text) ? std::string() : "'" + text + "' is not a date YYYY-MM-DD";
          },
          ""));
  // Taken as texts so that an option left out can be told from one given as 0; they are converted
  // once parsing has succeeded.
  std::string hourOffset, gap;
  app.add_option("--hour-offset", hourOffset,
                 "hours the recorder added to UTC, -24 to 24 (default: item 21 of the FIXLOG.CFG "
                 "beside the files, else 0)")
      ->type_name("H")
      ->check(cli::numberFrom(-24, 24));
  // Restricted to the four names here, so `run` can pass the text to fixLevelNamed without a check
  // of its own.
  app.add_option("--min-fix", options.minFix,
                 "keep only records whose quality row has at least this fix: gps, dgps, float "
                 "or fixed")
      ->check(CLI::IsMember({"gps", "dgps", "float", "fixed"}));
  app.add_option("--max-hdop", options.maxHdop,
                 "keep only records whose quality row has an HDOP of at most this, 0.1 to 99")
      ->check(cli::numberFrom(0.1, 99));
  app.add_option("--gap", gap,
                 "seconds without a record that start a new segment, 0 (never) to 86400 "
                 "(default 600)")
      ->type_name("SECONDS")
      ->check(cli::wholeNumberFrom(0, 86400));
  app.add_option("--log", options.log,
                 "the event log for the report's outages, recoveries and backups (default: LOG of "
                 "the FIXLOG.DEV beside the files, else FIXLOG.LOG there)")
      ->type_name("FILE");
  app.add_option("--browser", options.browser,
                 "the Chromium that prints --format pdf (default: chromium, chromium-browser or "
                 "google-chrome on PATH)")
      ->type_name("PROGRAM");
  // Not required by CLI11, so that an unknown option is what gets reported
  // when both are wrong.
  app.add_option("FILE", options.files, "data files, e.g. SURVEY.* (NAME.000, NAME.001, ...)");
  // A value here means the program ends now with that status; without one, parsing succeeded and
  // the work begins.
  if (auto status = cli::parse(app, argc, argv, std::cout, std::cerr)) return *status;
  if (options.files.empty()) {
    std::cerr << kProgram << ": no data file given (see " << kProgram << " --help)\n";
    return 2;
  }
  if (!hourOffset.empty()) options.hourOffset = cli::numberOf(hourOffset);
  // The cast loses nothing, as the validator let through only whole numbers from 0 to 86400.
  // Without --gap the default of 600 in Options stands.
  if (!gap.empty()) options.gapSeconds = static_cast<int>(cli::numberOf(gap));
  return run(options);
}
