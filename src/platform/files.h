#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fixlog {

// A file open for writing. Each write reaches the operating system at once.
// Failures raise OperationError with the mapped message ("Disk full", ...).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Makes what was written durable (fdatasync on Linux).
  virtual void sync() = 0;
  // Releases the file; idempotent. Raises only when the final flush fails, and
  // releases the file anyway.
  virtual void close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole content of a file in the working directory. Raises
  // "File not found" or "Path not found".
  virtual std::string readWhole(const std::string& name) = 0;
  // Creates the file, or empties it when it exists, for writing from its start.
  virtual std::unique_ptr<OutputFile> create(const std::string& name) = 0;
};

}  // namespace fixlog
