#pragma once

#include <string_view>

#include "recorder/recorder.h"

namespace fixlog {

// Shows a sampled GLL body at row 10 and writes its position group (signs,
// masked fields and blanks) to the data file, without a line end.
void recordPosition(Recorder& recorder, std::string_view body);
// Only the screen's part: a fix the quality gate holds back or an average
// takes is still shown where the operator looks for the position.
void showCurrentPosition(Console& console, std::string_view body);

inline constexpr std::string_view kNoFixNotice = "No fix from the receiver";

// Whether a GLL body is a position: a fix, or any GLL with POSITIONS = all.
// While the receiver sends GLLs that are no fix, row 17 says so; the next fix
// clears it.
bool acceptPosition(Recorder& recorder, std::string_view body);

}  // namespace fixlog
