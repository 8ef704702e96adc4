#include "linux_backends/disk_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "linux_backends/regular_file.h"
#include "state/operation_error.h"

namespace fixlog {
namespace {

// `operation` names the step and the file ("write SURVEY.000"); the detail is
// the system's own account of the failure.
[[noreturn]] void fail(int error, bool creating, const std::string& operation) {
  throw OperationError(fileFailureFor(error, creating), operation,
                       operation.substr(operation.find(' ') + 1) + ": " + std::strerror(error));
}

// The operating system cannot take a name with a NUL byte in it; an empty
// name is no name at all.
void checkName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw OperationError(failure::kBadFileName);
  }
}

// The directory that holds `name` ("." for a bare name).
std::string directoryOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Whether the directory part of `name` exists, to tell a missing file from a
// missing directory when opening for reading.
bool directoryExists(const std::string& name) {
  struct stat info;
  return ::stat(directoryOf(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A new name (a file created, a file renamed) lives in its directory, which
// the file's own syncs never touch: without this a power cut can lose a file
// whose every line was made durable. Returns 0 or the errno of the failure.
// A directory that cannot be opened to sync (no read permission) or a file
// system with nothing to sync is left as it is.
int syncDirectoryOf(const std::string& name) {
  int fd;
  do {
    fd = ::open(directoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return 0;
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != EROFS) error = errno;
    break;
  }
  ::close(fd);
  return error;
}

class DiskFile : public OutputFile {
 public:
  // `watchDeletion`: each sync also looks whether the file still has a name.
  DiskFile(int fd, std::string name, bool watchDeletion)
      : fd_(fd), name_(std::move(name)), watchDeletion_(watchDeletion) {}
  ~DiskFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void write(std::string_view bytes) override {
    if (fd_ < 0) fail(EBADF, false, "write " + name_);
    while (!bytes.empty()) {
      ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        cutBackToLineEnd();
        fail(error, false, "write " + name_);
      }
      const std::string_view taken = bytes.substr(0, static_cast<size_t>(written));
      const size_t lastEnd = taken.rfind('\n');
      if (lastEnd != std::string_view::npos) lineEnd_ = size_ + static_cast<off_t>(lastEnd) + 1;
      size_ += static_cast<off_t>(written);
      bytes.remove_prefix(static_cast<size_t>(written));
      if (written > 0) everWritten_ = true;
    }
  }

  bool anyWritten() const override { return everWritten_; }

  // One pwrite carries the whole new tail, so a killed process leaves either
  // the old row or the new one; only a shorter one needs the truncation after it.
  void rewriteFrom(uint64_t offset, std::string_view bytes) override {
    if (fd_ < 0) fail(EBADF, false, "write " + name_);
    auto at = static_cast<off_t>(offset);
    while (!bytes.empty()) {
      ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), at);
      if (written < 0) {
        if (errno == EINTR) continue;
        // The line rewritten is cut: the file goes back to where it began.
        const int error = errno;
        struct stat info;
        if (::fstat(fd_, &info) == 0) size_ = info.st_size;
        lineEnd_ = std::min(lineEnd_, static_cast<off_t>(offset));
        cutBackToLineEnd();
        fail(error, false, "write " + name_);
      }
      bytes.remove_prefix(static_cast<size_t>(written));
      at += written;
      if (written > 0) everWritten_ = true;
    }
    struct stat info;
    if (::fstat(fd_, &info) == 0 && info.st_size > at && ::ftruncate(fd_, at) != 0) {
      fail(errno, false, "write " + name_);
    }
    // pwrite leaves the file offset where it was: the next write follows the new tail.
    if (::lseek(fd_, at, SEEK_SET) < 0) fail(errno, false, "write " + name_);
    size_ = lineEnd_ = at;  // the tail is whole lines
  }

  bool discardIfUnwritten() override {
    if (fd_ < 0) return false;
    struct stat open, named;
    const bool same = ::fstat(fd_, &open) == 0 && ::lstat(name_.c_str(), &named) == 0 &&
                      open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    const bool discard = !everWritten_ && same && open.st_size == 0;
    if (discard) ::unlink(name_.c_str());
    ::close(fd_);
    fd_ = -1;
    return discard;
  }

  void sync() override {
    if (fd_ < 0) fail(EBADF, false, "sync " + name_);
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      // Special files (/dev/null, a pipe, some pseudo file systems) have
      // nothing to make durable.
      if (errno == EINVAL || errno == EROFS) return;
      fail(errno, false, "sync " + name_);
    }
    // A file deleted while it is written keeps taking records that nobody
    // will ever read: a device error, so recording goes on in the next file.
    // A file renamed still has its link and goes on.
    if (!watchDeletion_) return;
    struct stat info;
    if (::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
      throw OperationError(failure::kDeviceIoError, "sync " + name_,
                           name_ + ": deleted while it was being written");
    }
  }

  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails, so it is never
    // retried; a failure here is a late write error (a network file system).
    if (::close(fd) != 0 && errno != EINTR) fail(errno, false, "close " + name_);
  }

 private:
  // A write that failed part way (a full disk, a quota, an I/O error) would
  // leave the file ending in a cut line that a reader takes for a record: the
  // file goes back to its last line end, so it ends in a whole line or holds
  // nothing. A file that holds nothing again counts as never written.
  void cutBackToLineEnd() {
    if (size_ == lineEnd_) return;
    if (::ftruncate(fd_, lineEnd_) != 0 || ::lseek(fd_, lineEnd_, SEEK_SET) < 0) return;
    size_ = lineEnd_;
    everWritten_ = size_ > 0;
  }

  int fd_;
  std::string name_;
  bool watchDeletion_;
  bool everWritten_ = false;
  // Bytes in the file, all ours (it was created new), and where its last
  // line end leaves off.
  off_t size_ = 0;
  off_t lineEnd_ = 0;
};

class DiskInputFile : public InputFile {
 public:
  DiskInputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DiskInputFile() override { ::close(fd_); }
  DiskInputFile(const DiskInputFile&) = delete;
  DiskInputFile& operator=(const DiskInputFile&) = delete;

  size_t read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) fail(errno, false, "read " + name_);
    }
  }

 private:
  int fd_;
  std::string name_;
};

// Opens a file to read, mapping a failure to its message.
int openToRead(const std::string& name) {
  checkName(name);
  int fd = openRegularFile(name);
  if (fd < 0) {
    int error = errno;
    if (error == EINVAL) {
      throw OperationError(failure::kBadFileName, "read " + name, name + ": not a regular file");
    }
    if (error == ENOENT && !directoryExists(name)) error = ENOTDIR;
    fail(error, false, "read " + name);
  }
  return fd;
}

}  // namespace

const char* fileFailureFor(int error, bool creating) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit the program runs under
      return failure::kDiskFull;
    case ENOENT:
      return creating ? failure::kPathNotFound : failure::kFileNotFound;
    case ENOTDIR:
      return failure::kPathNotFound;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
      return failure::kBadFileName;
    case EACCES:
    case EPERM:
    case ELOOP:
    case EROFS:
    case EISDIR:
      return failure::kPermissionDenied;
    default:
      return failure::kDeviceIoError;
  }
}

std::string DiskFileSystem::readWhole(const std::string& name) {
  int fd = openToRead(name);
  LimitedRead contents;
  const bool read = readLimited(fd, kMaxWholeBytes, contents);
  const int error = errno;
  ::close(fd);
  if (!read) fail(error, false, "read " + name);
  return std::move(contents.bytes);
}

std::unique_ptr<InputFile> DiskFileSystem::openForReading(const std::string& name) {
  return std::make_unique<DiskInputFile>(openToRead(name), name);
}

std::unique_ptr<OutputFile> DiskFileSystem::create(const std::string& name) {
  const int fd = createNew(name);
  return std::make_unique<DiskFile>(fd, name, true);
}

std::unique_ptr<OutputFile> DiskFileSystem::createCompanion(const std::string& name) {
  const int fd = createNew(name);
  return std::make_unique<DiskFile>(fd, name, false);
}

int DiskFileSystem::createNew(const std::string& name) {
  checkName(name);
  const std::string operation = "create " + name;
  int fd;
  do {
    // New, and never through a link planted at the name. Without blocking, in
    // case a FIFO appears there after all.
    fd = ::open(name.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    struct stat info;
    if (error == EEXIST && ::lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      error = EISDIR;
    }
    if (error == EEXIST) {
      throw OperationError(failure::kFileAlreadyOpen, operation, name + ": exists already");
    }
    fail(error, true, operation);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The new name is made durable before the file takes its first byte.
  if (const int error = syncDirectoryOf(name); error != 0) {
    ::close(fd);
    ::unlink(name.c_str());
    fail(error, true, "sync " + name);
  }
  return fd;
}

bool DiskFileSystem::exists(const std::string& name) const {
  struct stat info;
  return !name.empty() && name.find('\0') == std::string::npos &&
         ::lstat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void DiskFileSystem::rename(const std::string& from, const std::string& to) {
  checkName(from);
  checkName(to);
  const std::string operation = "rename " + from;
  struct stat existing;
  if (::lstat(from.c_str(), &existing) == 0) {
    for (const Identity& kept : keptClear_) {
      if (existing.st_dev == kept.device && existing.st_ino == kept.inode) {
        throw OperationError(failure::kFileAlreadyOpen, operation, from + ": is the event log");
      }
    }
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    syncRenamed(from, to);
    return;
  }
  if (errno == EEXIST) {
    throw OperationError(failure::kFileAlreadyOpen, operation, to + ": exists already");
  }
  if (errno != EINVAL && errno != ENOSYS) fail(errno, true, operation);
  // A file system without the no-replace rename: a hard link is made only
  // where the name is free, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) {
      throw OperationError(failure::kFileAlreadyOpen, operation, to + ": exists already");
    }
    fail(errno, true, operation);
  }
  if (::unlink(from.c_str()) != 0) fail(errno, true, operation);
  syncRenamed(from, to);
}

// Both names' directories, so that after a power cut the file is under one
// name or the other and never under neither.
void DiskFileSystem::syncRenamed(const std::string& from, const std::string& to) {
  int error = syncDirectoryOf(to);
  if (error == 0 && directoryOf(from) != directoryOf(to)) error = syncDirectoryOf(from);
  if (error != 0) fail(error, true, "sync " + to);
}

std::vector<std::string> DiskFileSystem::namesBeside(const std::string& name) const {
  const size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::vector<std::string> names;
  DIR* directory = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory)) names.push_back(prefix + entry->d_name);
  ::closedir(directory);
  return names;
}

bool DiskFileSystem::roomToWrite(const std::string& name) const {
  const std::string directory = directoryOf(name);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct statvfs disk;
  if (::statvfs(directory.c_str(), &disk) != 0) return false;
  if ((disk.f_flag & ST_RDONLY) != 0) return false;
  // Root may write into the blocks kept back for it.
  const fsblkcnt_t blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  // A file system that counts no inodes (some do not) has no limit on them.
  return blocks > 0 && (disk.f_files == 0 || disk.f_favail > 0);
}

void DiskFileSystem::keepClearOf(int fd) {
  struct stat info;
  if (fd >= 0 && ::fstat(fd, &info) == 0) keptClear_.push_back({info.st_dev, info.st_ino});
}

}  // namespace fixlog
