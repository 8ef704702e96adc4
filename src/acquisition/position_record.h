#pragma once

#include <string_view>

#include "recorder/recorder.h"

namespace fixlog {

// Shows a sampled GLL body at row 10 and writes its position group (signs,
// masked fields and blanks) to the data file, without a line end.
void recordPosition(Recorder& recorder, std::string_view body);

}  // namespace fixlog
