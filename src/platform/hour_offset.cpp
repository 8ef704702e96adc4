#include "platform/hour_offset.h"

#include <cmath>

#include "platform/number_format.h"

namespace fixlog {

std::optional<int> hourOffsetMinutes(const std::string& hourOffset) {
  const double minutes = static_cast<double>(toSingle(parseNumber(hourOffset))) * 60;
  // Single precision holds 5.3 as 5.30000019: a thousandth of a minute is
  // rounding, anything more is a fraction of a minute.
  if (!(std::fabs(minutes) < 1e6)) return std::nullopt;
  const double whole = std::round(minutes);
  if (std::fabs(minutes - whole) > 1e-3) return std::nullopt;
  return static_cast<int>(whole);
}

}  // namespace fixlog
