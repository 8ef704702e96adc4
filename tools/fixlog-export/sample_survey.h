#pragma once

#include "survey_reader.h"

namespace fixlog::exporter::testing {

// A data file of these lines, each ended by a line feed.
inline SourceFile sourceFile(const char* path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return SourceFile{*dataFileName(path), text};
}

// Data files read as a survey that starts on 1995-12-21, local time UTC-8,
// a new segment after ten minutes without a record; no line is reported.
inline Survey surveyOf(const std::vector<SourceFile>& files) {
  SurveyOptions options;
  options.date.reading.date = {1995, 12, 21};
  options.hourOffset = -8;
  options.gapSeconds = 600;
  return buildSurvey(files, options, [](const std::string&, int, const std::string&) {});
}

// A small survey as the recorder writes one: header, a first line of two
// groups, a tag, a pause, a rotation, a tag with a comma and a quote and a
// character of the PC set (0x82, e with acute), a lone record after a gap.
inline Survey sampleSurvey() {
  return surveyOf({sourceFile("S.000", {"Harbour <survey> & \"co\"",
                                        "4823.517 -12327.864 4823.601 -12327.864 104501",
                                        "4823.702 -12327.800 104502 BUOY 7", "4823.803 -12327.700 ",
                                        "", "4823.904 -12327.600 104510"}),
                   sourceFile("S.001", {"48.39195 -123.46440 104600",
                                        "- 5.20417 -  8.60833 104601 Pier, \"old\" caf\x82",
                                        "48.39300 -123.46540 110000"})});
}

}  // namespace fixlog::exporter::testing
