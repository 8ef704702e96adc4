#include "acquisition/time_record.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/hour_offset.h"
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
void placeTimeField(Console& console, SamplingState& sampling) {
  console.setColor(kLocalTimeField.foreground, kLocalTimeField.background);
  if (!sampling.firstTimeRecordDone) {
    sampling.firstTimeRecordDone = true;
    console.locate(kClock.row, kClock.column);
  } else {
    console.locate(kLocalTimeField.row, kLocalTimeField.column);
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

namespace {

bool twoDigits(std::string_view s) {
  return s.size() == 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9';
}

}  // namespace

std::string localTimeText(std::string_view utcTime, const std::string& hourOffset) {
  const std::string_view hour = utcTime.substr(0, 2);
  const std::string_view rest = utcTime.substr(std::min<size_t>(2, utcTime.size()));
  std::optional<int> offset;
  try {
    offset = hourOffsetMinutes(hourOffset);
  } catch (const OperationError&) {
  }
  // Whole hours move the hour alone, by the hour rule; so does a time whose
  // hour or minute is no number, which the clock then refuses as it is.
  if (!offset || *offset % 60 == 0 || !twoDigits(hour) || !twoDigits(rest.substr(0, 2))) {
    return localHourText(hour, hourOffset) + std::string(rest);
  }
  // A zone of half or quarter hours (India 5.5, Newfoundland -3.5, Nepal
  // 5.75) moves the minutes too, across midnight once either way.
  constexpr int kMinutesPerDay = 24 * 60;
  int minutes = ((hour[0] - '0') * 10 + (hour[1] - '0')) * 60 + (rest[0] - '0') * 10 +
                (rest[1] - '0') + *offset;
  if (minutes >= kMinutesPerDay) minutes -= kMinutesPerDay;
  if (minutes < 0) minutes += kMinutesPerDay;
  const auto twoDigit = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return twoDigit(minutes / 60) + twoDigit(minutes % 60) + std::string(rest.substr(2));
}

void recordTime(Recorder& recorder, std::string_view body) {
  RecorderState& state = recorder.state;
  // A body too short to hold hhmmss cannot give a valid time of day.
  if (body.size() < 6) throw OperationError(failure::kIllegalFunctionCall);
  const std::string timeText = text::left(body, 6);

  state.time.localTimeDigits = localTimeText(timeText, recorder.config.hourOffset);
  setClockFromDigits(state.time, recorder.io.clock);

  if (!state.sampling.firstTimeRecordDone) {
    state.time.localTimeDigits =
        state.time.hourText + ":" + state.time.minuteText + ":" + state.time.secondText;
    recorder.io.console.place(kDate);
    recorder.io.console.print(recorder.io.clock.dateText(), PrintEnd::semicolon);
  }
}

void setClockFromDigits(TimeState& time, Clock& clock) {
  const std::string& digits = time.localTimeDigits;
  time.hourText = padHour(text::mid(digits, 1, 2));
  time.minuteText = text::mid(digits, 3, 2);
  time.secondText = text::mid(digits, 5, 2);
  time.localTimeDigits = time.hourText + time.minuteText + time.secondText;
  clock.setTime(text::left(time.hourText, 2) + ":" + time.minuteText + ":" + time.secondText);
}

void showPlainTime(Console& console, Clock& clock, SamplingState& sampling,
                   std::string_view recordTime) {
  placeTimeField(console, sampling);
  console.print(recordTime.empty() ? clock.timeText() : std::string(recordTime),
                PrintEnd::semicolon);
}

void showTaggedTime(Console& console, SamplingState& sampling, const TimeState& time,
                    std::string_view recordTime) {
  placeTimeField(console, sampling);
  console.printGlyphs(recordTime.empty()
                          ? time.hourText + ":" + time.minuteText + ":" + time.secondText
                          : std::string(recordTime),
                      PrintEnd::comma);
}

}  // namespace fixlog
