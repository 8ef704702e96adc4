#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixlog {

// A file open for writing. Each write reaches the operating system at once.
// Failures raise OperationError with the mapped message ("Disk full", ...).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Makes what was written durable (fdatasync on Linux).
  virtual void sync() = 0;
  // Replaces everything from byte `offset` to the end with `bytes`: the last
  // line rewritten in place. Raises as write does. Only a companion file (the
  // quality file, whose last row may still take values of its epoch) is
  // rewritten; the data file never is.
  virtual void rewriteFrom(uint64_t offset, std::string_view bytes) = 0;
  // Releases the file; idempotent. Raises only when the final flush fails, and
  // releases the file anyway.
  virtual void close() = 0;
  // Closes the file and removes it when not one byte was ever written to it
  // and its name still names it; true when it was removed. Never raises.
  virtual bool discardIfUnwritten() = 0;
  // Whether any byte has been written to it since it was created.
  virtual bool anyWritten() const = 0;
};

// A file open for reading, taken a piece at a time so that a file of any size
// costs only the reader's buffer.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to `size` bytes into `buffer`; 0 at the end of the file. Failures
  // raise OperationError.
  virtual size_t read(char* buffer, size_t size) = 0;
};

// An InputFile over bytes already in memory.
class TextInputFile : public InputFile {
 public:
  explicit TextInputFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(char* buffer, size_t size) override {
    size_t n = bytes_.copy(buffer, size, pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole content of a file in the working directory. Raises
  // "File not found" or "Path not found".
  virtual std::string readWhole(const std::string& name) = 0;
  // A file of the working directory for reading from its start; only a
  // regular file opens. Raises as readWhole does.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& name) = 0;
  // Creates the file new for writing; a name already taken (a link included)
  // is refused with "File already open", so nothing is ever emptied.
  virtual std::unique_ptr<OutputFile> create(const std::string& name) = 0;
  // The same for a file that goes beside a record without being it (the
  // quality file): its deletion while it is written is no failure, so its
  // sync never looks for its name.
  virtual std::unique_ptr<OutputFile> createCompanion(const std::string& name) {
    return create(name);
  }
  // Whether anything but a directory has the name: a file, a link (dangling
  // or not), a FIFO, a device.
  virtual bool exists(const std::string& name) const = 0;
  // Gives `from` the name `to`, which must be free; a link is renamed itself,
  // never what it points at.
  virtual void rename(const std::string& from, const std::string& to) = 0;
  // Whether a file could be created and written beside `name` now: its
  // directory is there and writable by this program, and its file system is
  // writable and has room for a line. Cheap enough to ask a few times a
  // second while a fault lasts; true where it cannot tell.
  virtual bool roomToWrite(const std::string& name) const {
    (void)name;
    return true;
  }
  // The names in the directory of `name` (the working directory for a bare
  // name), each with that directory's prefix as `name` has it.
  virtual std::vector<std::string> namesBeside(const std::string& name) const = 0;
};

}  // namespace fixlog
