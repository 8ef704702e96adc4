#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace fixlog {

// The failure messages the program can meet. Each run-time failure carries one.
namespace failure {
inline constexpr const char* kDeviceTimeout = "Device timeout";
inline constexpr const char* kDeviceIoError = "Device I/O error";
inline constexpr const char* kBufferOverflow = "Communication-buffer overflow";
inline constexpr const char* kInputPastEnd = "Input past end of file";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kDeviceUnavailable = "Device unavailable";
inline constexpr const char* kFileAlreadyOpen = "File already open";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
}  // namespace failure

// The one error type of the program. Raising it abandons the step in progress;
// the handler of the current error phase decides what follows.
// Besides the message the operator sees, it may say what failed and why in
// the system's own words (e.g. "COM1 is /dev/ttyUSB0: No such file or
// directory"), for the event log and the closing explanation on stderr.
class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::string& message) : std::runtime_error(message) {}
  OperationError(const std::string& message, std::string operation, std::string detail)
      : std::runtime_error(message), operation_(std::move(operation)), detail_(std::move(detail)) {}
  std::string message() const { return what(); }
  // The operation that failed ("open COM1", "write SURVEY.000"); may be empty.
  const std::string& operation() const { return operation_; }
  // Why, as exactly as the program knows it; may be empty.
  const std::string& detail() const { return detail_; }

 private:
  std::string operation_;
  std::string detail_;
};

}  // namespace fixlog
