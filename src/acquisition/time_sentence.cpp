#include "acquisition/time_sentence.h"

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
  if (noticeRaised(recorder, notice) || now - since < kMissingTimeHintMicros) return;
  raiseNotice(recorder, notice, hint);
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
  if (!watch.started) {
    watch.started = true;
    watch.sinceMicros = watch.positionSinceMicros = recorder.io.time.monotonicMicros();
    return;
  }
  if (recorder.positionSentence != PositionSentence::automatic) {
    const bool heard = kind == SentenceKind::position;
    watchFor(recorder, heard, watch.positionSinceMicros, Notice::missingPositionHint,
             missingPositionHint(recorder.positionSentence));
    if (heard) clearNotice(recorder, Notice::missingPositionHint);
  }
  if (recorder.timeSentence == TimeSentence::zda) {
    watchFor(recorder, kind == SentenceKind::time, watch.sinceMicros, Notice::missingTimeHint,
             std::string(kMissingTimeHint));
  }
}

void noteTimeChoice(Recorder& recorder, const SentenceChoiceState& choice) {
  if (choice.time != TimeSentence::fix) {
    clearNotice(recorder, Notice::computerDate);
    return;
  }
  raiseNotice(recorder, Notice::computerDate,
              "Time from " + std::string(positionName(choice.position)) +
                  ", date from the computer: the receiver sends no ZDA or RMC");
}

void clearMissingTimeHint(Recorder& recorder) {
  clearNotice(recorder, Notice::missingTimeHint);
}

}  // namespace fixlog
