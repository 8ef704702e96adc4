#pragma once

#include <string_view>

#include "platform/files.h"

namespace fixlog {

// Writes a text item to a data file. When no more items follow in the same
// statement, the line end (CR LF) follows and the file is made durable.
void writeText(OutputFile& file, std::string_view text, bool moreFollows);
// Writes formatMasked(value, mask) and nothing else.
void writeMasked(OutputFile& file, double value, std::string_view mask);

}  // namespace fixlog
