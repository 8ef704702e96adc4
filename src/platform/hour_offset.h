#pragma once

#include <optional>
#include <string>

namespace fixlog {

// The hour offset of FIXLOG.CFG's item 21 in whole minutes: the text by the
// text-to-number rule (empty or not a number is 0), held in single precision
// as the configuration's numbers are, times 60: "-8" gives -480, "5.5" 330,
// "5.75" 345. Nothing when that is not a whole number of minutes ("5.01").
// A number beyond double precision raises OperationError("Overflow").
std::optional<int> hourOffsetMinutes(const std::string& hourOffset);

}  // namespace fixlog
