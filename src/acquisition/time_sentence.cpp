#include "acquisition/time_sentence.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "acquisition/receiver_fields.h"
#include "recorder/notice_line.h"

namespace fixlog {

std::string timeRecordBody(Recorder& recorder, std::string_view body) {
  if (recorder.state.intake.choice.time != TimeSentence::fix) return std::string(body);
  // «hhmmss.ss,,,,,» and the clock's «mm-dd-yyyy»: «hhmmss.ss,dd,mm,yyyy,,».
  const std::string date = recorder.io.clock.dateText();
  std::string zda(body.substr(0, body.find(',')));
  zda += "," + date.substr(3, 2) + "," + date.substr(0, 2) + "," + date.substr(6, 4) + ",,";
  return zda;
}

bool acceptTime(Recorder& recorder, std::string_view body) {
  return holdsTimeAndDate(timeRecordBody(recorder, body));
}

namespace {

// One watch: `since` restarts when the sentence is heard; after 30 seconds of
// other lines the hint goes up, once, and into the log.
void watchFor(Recorder& recorder, bool heard, int64_t& since, Notice notice,
              const std::string& hint) {
  const int64_t now = recorder.io.time.monotonicMicros();
  if (heard) {
    since = now;
    return;
  }
  if (recorder.noticeLine.raised(notice) || now - since < kMissingTimeHintMicros) return;
  recorder.noticeLine.raise(notice, hint);
  recorder.log.write("hint", hint);
}

}  // namespace

std::string missingPositionHint(PositionSentence position) {
  const std::string name(positionName(position));
  return "No " + name + " from the receiver: enable " + name +
         ", or set POSITION = auto in FIXLOG.DEV";
}

void watchTimeSentence(Recorder& recorder, SentenceKind kind) {
  TimeSentenceWatch& watch = recorder.state.timeWatch;
  const int64_t now = recorder.io.time.monotonicMicros();
  const int64_t sinceLastLine = now - watch.lastLineMicros;
  watch.lastLineMicros = now;
  if (!watch.started) {
    watch.started = true;
    watch.sinceMicros = watch.positionSinceMicros = now;
    return;
  }
  // Lines that stopped coming for a while and came again (the program was
  // stopped, the computer suspended): the while is no time in which a
  // sentence was missed.
  if (sinceLastLine > kLineStallMicros) {
    watch.sinceMicros += sinceLastLine;
    watch.positionSinceMicros += sinceLastLine;
  }
  if (recorder.positionSentence != PositionSentence::automatic) {
    const bool heard = kind == SentenceKind::position;
    watchFor(recorder, heard, watch.positionSinceMicros, Notice::missingPositionHint,
             missingPositionHint(recorder.positionSentence));
    if (heard) recorder.noticeLine.clear(Notice::missingPositionHint);
  }
  if (recorder.timeSentence == TimeSentence::zda) {
    watchFor(recorder, kind == SentenceKind::time, watch.sinceMicros, Notice::missingTimeHint,
             std::string(kMissingTimeHint));
  }
}

void noteTimeChoice(Recorder& recorder, const SentenceChoiceState& choice) {
  if (choice.time != TimeSentence::fix) {
    recorder.noticeLine.clear(Notice::computerDate);
    return;
  }
  recorder.noticeLine.raise(Notice::computerDate,
                            "Time from " + std::string(positionName(choice.position)) +
                                ", date from the computer: the receiver sends no ZDA or RMC");
}

void clearMissingTimeHint(Recorder& recorder) {
  recorder.noticeLine.clear(Notice::missingTimeHint);
}

namespace {

constexpr double kSecondsPerDay = 86400;
// How many epochs may go missing before it counts as a gap: a corrupted line
// or two is no gap.
constexpr double kGapEpochs = 5;
// A gap's notice stays this long on the receiver's clock.
constexpr double kGapNoticeSeconds = 30;

bool sixDigits(std::string_view text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The time of day in seconds of a sentence that carries one (GLL, GGA, RMC,
// GNS, ZDA), or -1.
double receiverTimeOf(std::string_view line) {
  if (line.size() < 7 || line[0] != '$') return -1;
  const std::string time = utcTimeField(line.substr(3, 3), line.substr(7));
  if (time.size() < 6 || !sixDigits(std::string_view(time).substr(0, 6))) return -1;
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
      recorder.noticeLine.clear(Notice::receiverGap);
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
  recorder.noticeLine.raise(Notice::receiverGap,
                            "Gap of " + length + " s in the receiver's data at " + clockText(last) +
                                " UTC (was FIXLOG stopped?)");
  watch.gapAtSeconds = now;
  // The missing time sentence's watch counts lines heard, not this.
  watch.sinceMicros = recorder.io.time.monotonicMicros();
}

}  // namespace fixlog
