#pragma once

#include <string_view>

#include "platform/files.h"

namespace fixlog {

// Writes a text item to a data file in one write. When no more items follow
// in the same statement, the line end (CR LF) goes in that same write and the
// file is then made durable. A step that writes several items composes them
// first and hands them over here together, so each pass costs one write.
void writeText(OutputFile& file, std::string_view text, bool moreFollows);

}  // namespace fixlog
