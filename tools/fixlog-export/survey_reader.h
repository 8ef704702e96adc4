#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "survey.h"

namespace fixlog::exporter {

// A data file's name split at its last dot: NAME and the numeric extension.
struct DataFileName {
  std::string path;      // as given
  std::string fileName;  // without the directory
  std::string baseName;  // without directory and extension
  long number = 0;       // 0 for NAME.000, 1000 for NAME.1000
};

// Splits a path as NAME.DIGITS; empty for any other name.
std::optional<DataFileName> dataFileName(const std::string& path);

// Orders data files by base path, then by the extension's number, so that
// NAME.999 comes before NAME.1000 whatever order the shell gave.
std::vector<DataFileName> orderDataFiles(std::vector<DataFileName> files);

// A data file as read: its bytes, split into lines only as they are read (a
// string a line would be three times the file).
struct SourceFile {
  DataFileName name;
  std::string text;
};

// The lines of a file's text, line ends removed (CR LF, or LF alone).
std::vector<std::string_view> splitLines(std::string_view bytes);

// Where the date of the first record comes from.
struct DateRule {
  enum class Kind { given, before, after } kind = Kind::given;
  ClockReading reading;  // given: date only; before/after: a clock reading around the first record
};

struct SurveyOptions {
  DateRule date;
  double hourOffset = 0;
  // Seconds between two timed records that start a new segment; 0 never does.
  int gapSeconds = 0;
};

// Reports a problem of one line: file, line number (from 1), what.
using LineReport = std::function<void(const std::string& file, int line, const std::string& what)>;

// Reads the files, in the order given, into one survey: a new segment at each
// file, at the empty line of each pause and across each gap in time. The
// first line of NAME.000 is its header when it is not a record.
Survey buildSurvey(const std::vector<SourceFile>& files, const SurveyOptions& options,
                   const LineReport& report);

}  // namespace fixlog::exporter
