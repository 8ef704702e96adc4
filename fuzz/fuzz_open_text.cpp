// The serial open-text parser on any text: settings within their ranges, or
// "Bad file name".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "receiver/serial_settings.h"
#include "state/operation_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    fixlog::SerialSettings settings = fixlog::parseOpenText(text);
    if (settings.port != 1 && settings.port != 2) std::abort();
  } catch (const fixlog::OperationError& error) {
    if (error.message() != fixlog::failure::kBadFileName) std::abort();
  }
  return 0;
}
