#include "acquisition/time_sentence.h"

#include <algorithm>
#include <cstdio>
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

std::string timeRecordBody(TimeSentence timeSentence, std::string_view body) {
  if (timeSentence == TimeSentence::rmc) return zdaBodyFromRmc(body);
  return std::string(body);
}

bool acceptTime(const Recorder& recorder, std::string_view body) {
  return holdsTimeAndDate(timeRecordBody(recorder.timeSentence, body));
}

void watchTimeSentence(Recorder& recorder, SentenceKind kind) {
  if (recorder.timeSentence != TimeSentence::zda) return;
  TimeSentenceWatch& watch = recorder.state.timeWatch;
  const int64_t now = recorder.io.time.monotonicMicros();
  const int64_t sinceLastLine = now - watch.lastLineMicros;
  watch.lastLineMicros = now;
  if (kind == SentenceKind::time || !watch.started) {
    watch.started = true;
    watch.sinceMicros = now;
    return;
  }
  // Lines that stopped coming for a while and came again: the while is no
  // time in which a ZDA was missed.
  if (sinceLastLine > kLineStallMicros) watch.sinceMicros += sinceLastLine;
  if (noticeRaised(recorder, Notice::missingTimeHint) ||
      now - watch.sinceMicros < kMissingTimeHintMicros) {
    return;
  }
  raiseNotice(recorder, Notice::missingTimeHint, kMissingTimeHint);
  recorder.log.write("hint", kMissingTimeHint);
}

void clearMissingTimeHint(Recorder& recorder) {
  clearNotice(recorder, Notice::missingTimeHint);
}

namespace {

constexpr double kSecondsPerDay = 86400;
// How many epochs may go missing before it counts as a gap: a corrupted line
// or two is no gap.
constexpr double kGapEpochs = 5;
// A gap's notice stays this long on the receiver's clock.
constexpr double kGapNoticeSeconds = 30;

// The time of day in seconds of a sentence that carries one in its first
// field, or -1.
double receiverTimeOf(std::string_view line) {
  if (line.size() < 7 || line[0] != '$') return -1;
  const std::string_view formatter = line.substr(3, 3);
  if (formatter != "GGA" && formatter != "RMC" && formatter != "ZDA" && formatter != "GNS") {
    return -1;
  }
  const std::string_view time = field(line, 1);
  if (time.size() < 6 || !sixDigits(time.substr(0, 6))) return -1;
  const auto digits = [&](size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  double seconds = digits(0) * 3600.0 + digits(2) * 60.0 + digits(4);
  if (time.size() > 7 && time[6] == '.') {
    double scale = 0.1;
    for (size_t i = 7; i < time.size() && time[i] >= '0' && time[i] <= '9'; ++i, scale /= 10) {
      seconds += (time[i] - '0') * scale;
    }
  }
  return seconds;
}

std::string clockText(double seconds) {
  const unsigned whole = static_cast<unsigned>(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", whole / 3600 % 24, whole / 60 % 60,
                whole % 60);
  return text;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

}  // namespace

void watchReceiverTime(Recorder& recorder, std::string_view line) {
  const double now = receiverTimeOf(line);
  if (now < 0) return;
  TimeSentenceWatch& watch = recorder.state.timeWatch;
  const double last = watch.receiverSeconds;
  const int64_t heard = recorder.io.time.monotonicMicros();
  const double heardAfter = static_cast<double>(heard - watch.receiverSecondsAtMicros) / 1e6;
  watch.receiverSeconds = now;
  watch.receiverSecondsAtMicros = heard;
  if (watch.gapAtSeconds >= 0) {
    double since = now - watch.gapAtSeconds;
    if (since < 0) since += kSecondsPerDay;
    if (since > kGapNoticeSeconds) {
      watch.gapAtSeconds = -1;
      clearNotice(recorder, Notice::receiverGap);
    }
  }
  if (last < 0) return;
  double step = now - last;
  if (step < -kSecondsPerDay / 2) step += kSecondsPerDay;  // over midnight
  if (step <= 0) return;  // the same epoch's next sentence, or time set back
  // The first step since the port opened tells the epoch.
  if (watch.epochSeconds <= 0) {
    watch.epochSeconds = step;
    return;
  }
  const double threshold = std::max(kGapSeconds, kGapEpochs * watch.epochSeconds);
  // Lines lost on the way show as a jump between two lines heard close
  // together (after a stop, the system's buffer gives up what it held and
  // the stream goes on from now). A receiver that went quiet and came back
  // sent nothing in between: its time moved on as the program's did.
  if (heardAfter >= threshold || step - heardAfter < threshold) {
    if (step < threshold) watch.epochSeconds = step;
    return;
  }
  const std::string length = secondsText(step);
  const std::string port = recorder.config.serialPort;
  recorder.log.write("gap", "the receiver's time jumped " + length + " s, from " + clockText(last) +
                                " to " + clockText(now) + " UTC, with " + port +
                                " open: what it sent in between was lost");
  raiseNotice(recorder, Notice::receiverGap,
              "Gap of " + length + " s in the receiver's data at " + clockText(last) +
                  " UTC (was FIXLOG stopped?)");
  watch.gapAtSeconds = now;
  // The missing time sentence's watch counts lines heard, not this.
  watch.sinceMicros = recorder.io.time.monotonicMicros();
}

}  // namespace fixlog
