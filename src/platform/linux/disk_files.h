#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace fixlog {

// Files of the working directory on the real disk. Names are handed to the
// operating system as given (relative names are relative to the working
// directory). Every write goes straight to the kernel, with no buffer of our
// own, so what was written survives the program whatever way it ends.
class DiskFileSystem : public FileSystem {
 public:
  std::string readWhole(const std::string& name) override;
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> create(const std::string& name) override;
};

// The failure message for an errno met while opening, writing or syncing a
// file (`creating` tells a missing directory on create from other causes).
const char* fileFailureFor(int error, bool creating);

}  // namespace fixlog
