/*
 * Turns the first six characters of a time body into local hour, minute and second texts, sets the
 * program clock from them and draws the result on the screen. recordTime converts through
 * localHourText and setClockFromDigits; the two show functions then choose a place and print. They
 * share the time texts in the recorder state and the first-record flag. Showing the time sets that
 * flag, so recordTime has to run before the first show to treat its record as the first.
 */
#include "acquisition/time_record.h"

#include <string>

#include "platform/number_format.h"
#include "state/operation_error.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

// " 5" -> "05", " 17" -> "17": a two-character hour with a leading zero.
std::string padHour(std::string hour) {
  if (parseNumber(hour) < 10) hour = "0" + text::right(hour, 1);
  return hour;
}

// The time shown on the program's first time record goes over the clock
// display, whatever form it takes; later ones go into the "Local time: " field.
void placeTimeField(Recorder& recorder) {
  RecorderState& state = recorder.state;
  recorder.io.console.setColor(kLocalTimeField.foreground, kLocalTimeField.background);
  if (!state.sampling.firstTimeRecordDone) {
    state.sampling.firstTimeRecordDone = true;
    recorder.io.console.locate(kClock.row, kClock.column);
  } else {
    recorder.io.console.locate(kLocalTimeField.row, kLocalTimeField.column);
  }
}

}  // namespace

std::string localHourText(std::string_view utcHour, const std::string& hourOffset) {
  float hour = toSingle(parseNumber(utcHour) + parseNumber(hourOffset));
  // One correction by 24 is made, so hour 20 with an offset of 30 stays at 26, and setting the
  // clock refuses it.
  if (hour > 23) hour = hour - 24;
  if (hour < 0) hour = hour + 24;
  // A fraction needs the second padding: 17.5 is cut to ".5", which then becomes "05".
  return padHour(text::right(padHour(numberText(hour)), 2));
}

void recordTime(Recorder& recorder, std::string_view body) {
  RecorderState& state = recorder.state;
  // A body too short to hold hhmmss cannot give a valid time of day.
  if (body.size() < 6) throw OperationError(failure::kIllegalFunctionCall);
  const std::string timeText = text::left(body, 6);

  const std::string hourText = localHourText(text::left(timeText, 2), recorder.config.hourOffset);

  state.time.localTimeDigits = hourText + text::mid(timeText, 3, 2) + text::mid(timeText, 5, 2);
  setClockFromDigits(recorder);

  if (!state.sampling.firstTimeRecordDone) {
    state.time.localTimeDigits =
        state.time.hourText + ":" + state.time.minuteText + ":" + state.time.secondText;
    recorder.io.console.place(kDate);
    recorder.io.console.print(recorder.io.clock.dateText(), PrintEnd::semicolon);
  }
}

void setClockFromDigits(Recorder& recorder) {
  RecorderState& state = recorder.state;
  // This refers to the text that is rewritten below, so the three parts have to be cut before that
  // assignment.
  const std::string& digits = state.time.localTimeDigits;
  state.time.hourText = padHour(text::mid(digits, 1, 2));
  state.time.minuteText = text::mid(digits, 3, 2);
  state.time.secondText = text::mid(digits, 5, 2);
  state.time.localTimeDigits = state.time.hourText + state.time.minuteText + state.time.secondText;
  // A time refused here, such as one with second 60, leaves the clock as it was, while the texts
  // above already hold the new parts.
  recorder.io.clock.setTime(text::left(state.time.hourText, 2) + ":" + state.time.minuteText + ":" +
                            state.time.secondText);
}

void showPlainTime(Recorder& recorder) {
  placeTimeField(recorder);
  recorder.io.console.print(recorder.io.clock.timeText(), PrintEnd::semicolon);
}

void showTaggedTime(Recorder& recorder) {
  placeTimeField(recorder);
  const RecorderState& state = recorder.state;
  recorder.io.console.printGlyphs(
      state.time.hourText + ":" + state.time.minuteText + ":" + state.time.secondText,
      PrintEnd::comma);
}

}  // namespace fixlog
