#pragma once

#include <optional>
#include <string>

namespace fixlog::exporter {

// Item 21 of a FIXLOG.CFG's bytes, the hours the recorder added to UTC, read
// by the recorder's own rules (an empty or non-numeric item is 0). Empty
// when the file holds fewer than 21 items.
std::optional<double> hourOffsetOfConfig(const std::string& bytes);

}  // namespace fixlog::exporter
