#include "acquisition/time_sentence.h"

#include <string>

#include "state/screen_layout.h"

namespace fixlog {

namespace {

bool sixDigits(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Field `index` (from 0) of a comma-separated body; empty when missing.
std::string_view field(std::string_view body, int index) {
  for (int i = 0; i < index; ++i) {
    size_t comma = body.find(',');
    if (comma == std::string_view::npos) return {};
    body.remove_prefix(comma + 1);
  }
  return body.substr(0, body.find(','));
}

// Prints at row 17 and puts cursor and colours back, so the step that was
// interrupted by the line read carries on as it was.
void printHintRow(Console& console, std::string_view text) {
  Screen& screen = console.screen();
  const int row = screen.row(), column = screen.column();
  const int foreground = screen.foreground(), background = screen.background();
  console.setColor(kMissingTimeHintLine.foreground, kMissingTimeHintLine.background);
  console.locate(kMissingTimeHintLine.row, kMissingTimeHintLine.column);
  console.print(text, PrintEnd::semicolon);
  console.setColor(foreground, background);
  if (column <= Screen::kColumns) console.locate(row, column);
}

}  // namespace

std::string zdaBodyFromRmc(std::string_view rmcBody) {
  // RMC: time, status, latitude, N/S, longitude, E/W, speed, course, date, ...
  std::string body(field(rmcBody, 0));
  std::string_view date = field(rmcBody, 8);
  date = date.substr(0, date.find('*'));  // the checksum, when the date ends the sentence
  if (sixDigits(date)) {
    const int yy = (date[4] - '0') * 10 + (date[5] - '0');
    body += ",";
    body += date.substr(0, 2);
    body += ",";
    body += date.substr(2, 2);
    body += yy >= 80 ? ",19" : ",20";
    body += date.substr(4, 2);
    body += ",,";
  } else {
    body += ",,,,,";
  }
  return body;
}

std::string timeRecordBody(const Recorder& recorder, std::string_view body) {
  if (recorder.timeSentence == TimeSentence::rmc) return zdaBodyFromRmc(body);
  return std::string(body);
}

void watchTimeSentence(Recorder& recorder, SentenceKind kind) {
  if (recorder.timeSentence != TimeSentence::zda) return;
  RecorderState& state = recorder.state;
  const int64_t now = recorder.io.time.monotonicMicros();
  if (kind == SentenceKind::time || !state.timeWatch.started) {
    state.timeWatch.started = true;
    state.timeWatch.sinceMicros = now;
    return;
  }
  if (state.timeWatch.hintShown || now - state.timeWatch.sinceMicros < kMissingTimeHintMicros) {
    return;
  }
  state.timeWatch.hintShown = true;
  printHintRow(recorder.io.console, kMissingTimeHint);
  recorder.log.write("hint", kMissingTimeHint);
}

void clearMissingTimeHint(Recorder& recorder) {
  RecorderState& state = recorder.state;
  if (!state.timeWatch.hintShown) return;
  state.timeWatch.hintShown = false;
  printHintRow(recorder.io.console, std::string(kMissingTimeHint.size(), ' '));
}

}  // namespace fixlog
