/*
 * Brings both kinds of time sentence to one layout and watches for a ZDA that does not come. An
 * RMC body is cut at its commas and rebuilt as a ZDA body, so acceptTime and the readers of
 * timeRecordBody deal with a single form. The watch keeps its starting time in the recorder state
 * and judges it only when a line arrives, so a silent receiver raises no hint.
 */
#include "acquisition/time_sentence.h"

#include <string>

#include "acquisition/receiver_fields.h"
#include "recorder/notice_line.h"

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

}  // namespace

std::string zdaBodyFromRmc(std::string_view rmcBody) {
  // RMC: time, status, latitude, N/S, longitude, E/W, speed, course, date, ...
  std::string body(field(rmcBody, 0));
  std::string_view date = field(rmcBody, 8);
  date = date.substr(0, date.find('*'));  // the checksum, when the date ends the sentence
  if (sixDigits(date)) {
    // The six-digit check makes these subtractions valid: "211295" gives 95 and so 1995, while a
    // year of 79 gives 2079.
    const int yy = (date[4] - '0') * 10 + (date[5] - '0');
    body += ",";
    body += date.substr(0, 2);
    body += ",";
    body += date.substr(2, 2);
    body += yy >= 80 ? ",19" : ",20";
    body += date.substr(4, 2);
    body += ",,";
  } else {
    // Five commas, as in the dated form, keep the number of fields the same.
    body += ",,,,,";
  }
  return body;
}

std::string timeRecordBody(TimeSentence timeSentence, std::string_view body) {
  if (timeSentence == TimeSentence::rmc) return zdaBodyFromRmc(body);
  return std::string(body);
}

bool acceptTime(const Recorder& recorder, std::string_view body) {
  return holdsTimeAndDate(timeRecordBody(recorder.timeSentence, body));
}

void watchTimeSentence(Recorder& recorder, SentenceKind kind) {
  if (recorder.timeSentence != TimeSentence::zda) return;
  RecorderState& state = recorder.state;
  const int64_t now = recorder.io.time.monotonicMicros();
  // The first line heard starts the wait as well, so the 30 seconds are counted from there.
  if (kind == SentenceKind::time || !state.timeWatch.started) {
    state.timeWatch.started = true;
    state.timeWatch.sinceMicros = now;
    return;
  }
  // A notice already raised returns early, so the log gets one entry for each raising, not one for
  // each line.
  if (noticeRaised(recorder, Notice::missingTimeHint) ||
      now - state.timeWatch.sinceMicros < kMissingTimeHintMicros) {
    return;
  }
  raiseNotice(recorder, Notice::missingTimeHint, kMissingTimeHint);
  recorder.log.write("hint", kMissingTimeHint);
}

void clearMissingTimeHint(Recorder& recorder) {
  clearNotice(recorder, Notice::missingTimeHint);
}

}  // namespace fixlog
