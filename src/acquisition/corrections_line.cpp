/*
 * Shows the state of the corrections feed on row 17 and logs its changes. showCorrections compares
 * each report with the last one kept in recorder.state.corrections, so repeated passes with the
 * same state add no log lines.
 */
#include "acquisition/corrections_line.h"

#include <cstdio>

#include "recorder/notice_line.h"
#include "state/screen_layout.h"

namespace fixlog {

std::string correctionsTail(const CorrectionsReport& report) {
  if (!report.flowing) return {};
  char text[48];
  // The age is cut to whole seconds and the rate rounded: 1,400,000 microseconds and 511.6 show as
  // "1 s old" and "512 B/s".
  std::snprintf(text, sizeof text, "RTCM %lld s old  %.0f B/s",
                static_cast<long long>(report.ageMicros / 1'000'000), report.bytesPerSecond);
  return text;
}

void hearForCorrections(Recorder& recorder, std::string_view line) {
  if (recorder.corrections && line.starts_with("$GPGGA,")) recorder.corrections->hearGga(line);
}

void showCorrections(Recorder& recorder) {
  CorrectionsFeed* feed = recorder.corrections;
  if (!feed) return;
  const CorrectionsReport report = feed->report();
  CorrectionsWatch& watch = recorder.state.corrections;
  if (report.problem != watch.problem) {
    if (!report.problem.empty()) {
      recorder.log.write("corrections", feed->shownSource() + ": " + report.problem);
      recorder.noticeLine.raise(Notice::corrections, "Corrections: " + report.problem,
                                {kLightRed, kBlack});
    } else {
      recorder.noticeLine.clear(Notice::corrections);
    }
    // Remembered after the comparison; without this the same problem would be logged again on the
    // next pass.
    watch.problem = report.problem;
  }
  if (report.flowing != watch.flowing) {
    recorder.log.write(
        "corrections",
        feed->shownSource() + (report.flowing ? ": reaching the receiver" : ": stopped"));
    watch.flowing = report.flowing;
  }
  // Set on every pass because age and rate change without a change of state; a feed that is not
  // flowing gives an empty text.
  recorder.noticeLine.setTail(correctionsTail(report));
}

}  // namespace fixlog
