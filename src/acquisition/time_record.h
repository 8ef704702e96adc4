#pragma once

#include <string>
#include <string_view>

#include "recorder/recorder.h"

namespace fixlog {

// Turns a sampled ZDA body into local time, sets the clock, and on the
// program's first time record shows the date.
void recordTime(Recorder& recorder, std::string_view body);
// Sets the clock from the time record's local digits, which it splits into
// the hour, minute and second texts.
void setClockFromDigits(TimeState& time, Clock& clock);

// The two-digit local hour of a UTC hour text with the configured hour
// offset, made as every time record makes it.
std::string localHourText(std::string_view utcHour, const std::string& hourOffset);
// The local time HHMMSS of a UTC time hhmmss: whole hours of the offset move
// the hour as localHourText does; an offset of half or quarter hours moves
// the minutes as well, once across midnight either way.
std::string localTimeText(std::string_view utcTime, const std::string& hourOffset);

// The two ways the "Local time: " field shows the record's time: `recordTime`
// (hh:mm:ss) when the record carries a time of its own (its position's),
// else the time record's.
// The program's first time record goes over the clock display instead
// (sampling.firstTimeRecordDone).
void showPlainTime(Console& console, Clock& clock, SamplingState& sampling,
                   std::string_view recordTime = {});
void showTaggedTime(Console& console, SamplingState& sampling, const TimeState& time,
                    std::string_view recordTime = {});

}  // namespace fixlog
