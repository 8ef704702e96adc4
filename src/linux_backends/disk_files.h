#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace fixlog {

// Files of the working directory on the real disk. Names are handed to the
// operating system as given (relative names are relative to the working
// directory). Every write goes straight to the kernel, with no buffer of our
// own, so what was written survives the program whatever way it ends.
class DiskFileSystem : public FileSystem {
 public:
  // At most kMaxWholeBytes of the file; the rest is left unread.
  std::string readWhole(const std::string& name) override;
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  // Creates the file new (O_EXCL, never through a link): a name already
  // taken is refused with "File already open". The directory is synced
  // before the file is handed over, so its name survives a power cut.
  std::unique_ptr<OutputFile> create(const std::string& name) override;
  // The same, without the deleted-file check at each sync (one fstat less).
  std::unique_ptr<OutputFile> createCompanion(const std::string& name) override;
  bool exists(const std::string& name) const override;
  // Without replacing: a `to` that appeared meanwhile is refused, and so is a
  // file kept clear as `from`. The directory is synced after it.
  void rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> namesBeside(const std::string& name) const override;
  // The directory's write permission for this program's user (root's too),
  // the file system's read-only flag, its free blocks and inodes.
  bool roomToWrite(const std::string& name) const override;

  // The file `fd` has open (the event log) is never renamed away to make room
  // for a data file: "File already open".
  void keepClearOf(int fd);

  static constexpr size_t kMaxWholeBytes = 4 * 1024 * 1024;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
  };
  std::vector<Identity> keptClear_;

  int createNew(const std::string& name);
  void syncRenamed(const std::string& from, const std::string& to);
};

// The failure message for an errno met while opening, writing or syncing a
// file (`creating` tells a missing directory on create from other causes).
const char* fileFailureFor(int error, bool creating);

}  // namespace fixlog
