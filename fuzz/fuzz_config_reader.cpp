// The FIXLOG.CFG reader on any bytes: the configuration, or an OperationError
// for the bad-configuration report; no item longer than its limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config_reader.h"
#include "state/operation_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    fixlog::ConfigReader reader(bytes);
    fixlog::RecorderConfig config;
    try {
      fixlog::readReservedItems(reader);
      fixlog::readSettingItems(reader, config);
    } catch (const fixlog::OperationError&) {
    }
  }
  // Item by item to the end: every item within its limit, and the end reached.
  fixlog::ConfigReader reader(bytes);
  for (size_t items = 0;; ++items) {
    if (items > size) std::abort();  // each item takes at least one byte
    try {
      if (reader.readItem().size() > fixlog::ConfigReader::kMaxItemBytes) std::abort();
    } catch (const fixlog::OperationError&) {
      break;
    }
  }
  return 0;
}
