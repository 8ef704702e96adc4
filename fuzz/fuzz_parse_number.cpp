// parseNumber on any text: a value or "Overflow", never anything else, and a
// value that is always finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/number_format.h"
#include "state/operation_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    double value = fixlog::parseNumber(text);
    if (!std::isfinite(value)) std::abort();
    // Whatever was read prints again in both precisions.
    (void)fixlog::numberText(value);
    float single = fixlog::toSingle(value);
    if (std::isfinite(single)) (void)fixlog::numberText(single);
  } catch (const fixlog::OperationError& error) {
    if (error.message() != fixlog::failure::kOverflow) std::abort();
  }
  return 0;
}
