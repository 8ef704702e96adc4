// The FIXLOG.DEV reader on any text: settings, or a message that is short and
// holds no byte a terminal would act on.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "config/device_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)fixlog::parseDeviceFile(text);
  } catch (const fixlog::DeviceFileError& error) {
    std::string_view message = error.what();
    if (message.size() > 600) std::abort();
    for (unsigned char c : message) {
      if (c < 32 || c >= 127) std::abort();
    }
  }
  return 0;
}
