#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "survey.h"

namespace fixlog::exporter {

// One row per position group after a header row: file, line, latitude,
// longitude, local time, UTC time, tag; CR LF line ends.
void writeCsv(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
