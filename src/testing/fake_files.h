#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "state/operation_error.h"

namespace fixlog {

// What happened to one file opened by FakeFileSystem::create.
struct FakeFileRecord {
  std::string name;
  std::vector<std::string> writes;  // each write's bytes, in order
  std::vector<size_t> syncPoints;   // bytes written so far at each sync
  std::vector<uint64_t> rewrites;   // the offset of each rewriteFrom
  int closes = 0;                   // close() calls, the repeated ones included
  bool open = true;
  bool companion = false;  // made by createCompanion: its deletion is not watched
  std::string written() const {
    std::string all;
    for (const std::string& bytes : writes) all += bytes;
    return all;
  }
};

class FakeFileSystem;

// The file FakeFileSystem hands out. Its bytes reach the file system's
// contents at once, as a real write reaches the operating system.
class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& files, std::shared_ptr<FakeFileRecord> record)
      : files_(files), record_(std::move(record)) {}
  ~FakeOutputFile() override { record_->open = false; }

  void write(std::string_view bytes) override;
  void sync() override;
  void rewriteFrom(uint64_t offset, std::string_view bytes) override;
  void close() override;
  bool discardIfUnwritten() override;
  bool anyWritten() const override { return !record_->written().empty(); }

  const FakeFileRecord& record() const { return *record_; }

 private:
  FakeFileSystem& files_;
  std::shared_ptr<FakeFileRecord> record_;
};

// An in-memory working directory for tests. Files are kept by name exactly as
// given (no paths, no case folding). Failures are chosen by the test:
// failCreate makes a name refuse to open, failWritesAfter fills the disk,
// failClose and failSync make the next such call raise.
class FakeFileSystem : public FileSystem {
 public:
  std::string readWhole(const std::string& name) override {
    if (auto failure = readFailures_.find(name); failure != readFailures_.end()) {
      throw OperationError(failure->second);
    }
    auto file = contents_.find(name);
    if (file == contents_.end()) throw OperationError(failure::kFileNotFound);
    return file->second;
  }

  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    return std::make_unique<TextInputFile>(readWhole(name));
  }

  std::unique_ptr<OutputFile> create(const std::string& name) override {
    if (auto failure = createFailures_.find(name); failure != createFailures_.end()) {
      throw OperationError(failure->second, "create " + name, name + ": " + failure->second);
    }
    if (exists(name)) throw OperationError(failure::kFileAlreadyOpen);
    contents_[name].clear();
    auto record = std::make_shared<FakeFileRecord>();
    record->name = name;
    records_.push_back(record);
    return std::make_unique<FakeOutputFile>(*this, record);
  }

  std::unique_ptr<OutputFile> createCompanion(const std::string& name) override {
    std::unique_ptr<OutputFile> file = create(name);
    records_.back()->companion = true;
    return file;
  }

  bool exists(const std::string& name) const override { return contents_.count(name) != 0; }

  void rename(const std::string& from, const std::string& to) override {
    if (auto failure = renameFailures_.find(from); failure != renameFailures_.end()) {
      throw OperationError(failure->second);
    }
    if (!exists(from)) throw OperationError(failure::kFileNotFound);
    if (exists(to)) throw OperationError(failure::kFileAlreadyOpen);
    contents_[to] = std::move(contents_[from]);
    contents_.erase(from);
    // An open file goes on under its new name, as on a real disk.
    for (auto& record : records_) {
      if (record->open && record->name == from) record->name = to;
    }
  }

  // A disk with no byte left, or a name whose create the test makes fail, has
  // no room; the test clears either to let the fault pass.
  bool roomToWrite(const std::string& name) const override {
    return !(roomLeft_ && *roomLeft_ == 0) && createFailures_.count(name) == 0;
  }

  // The whole directory: names carry no paths here.
  std::vector<std::string> namesBeside(const std::string&) const override { return names(); }

  // Until cleared with std::nullopt, rename(name, ...) raises `message`.
  void failRename(const std::string& name, std::optional<std::string> message) {
    if (message) {
      renameFailures_[name] = *message;
    } else {
      renameFailures_.erase(name);
    }
  }

  // Setting up the directory.
  void setFile(const std::string& name, std::string contents) {
    contents_[name] = std::move(contents);
  }
  void remove(const std::string& name) { contents_.erase(name); }
  // Until cleared with std::nullopt, create(name) raises `message`.
  void failCreate(const std::string& name, std::optional<std::string> message) {
    if (message) {
      createFailures_[name] = *message;
    } else {
      createFailures_.erase(name);
    }
  }
  // Until cleared with std::nullopt, readWhole(name) raises `message`.
  void failRead(const std::string& name, std::optional<std::string> message) {
    if (message) {
      readFailures_[name] = *message;
    } else {
      readFailures_.erase(name);
    }
  }
  // After `bytes` more bytes (over all files), the disk is full: the write
  // that crosses the limit stores what fits and raises "Disk full", as do all
  // later writes. std::nullopt gives the disk back its room.
  void failWritesAfter(std::optional<size_t> bytes) { roomLeft_ = bytes; }
  // The next close (sync) of any file raises `message`; close still releases
  // the file.
  void failNextClose(std::string message) { closeFailure_ = std::move(message); }
  void failNextSync(std::string message) { syncFailure_ = std::move(message); }

  // Reading what happened.
  // The file's bytes now; "" for a file that does not exist.
  std::string contents(const std::string& name) const {
    auto file = contents_.find(name);
    return file == contents_.end() ? std::string() : file->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : contents_) names.push_back(name);
    return names;
  }
  // Every create that succeeded, in order.
  const std::vector<std::shared_ptr<FakeFileRecord>>& opened() const { return records_; }
  // The latest successful create of `name`, or null.
  std::shared_ptr<FakeFileRecord> lastOpened(const std::string& name) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      if ((*it)->name == name) return *it;
    }
    return nullptr;
  }
  int openCount() const {
    int count = 0;
    for (const auto& record : records_) count += record->open ? 1 : 0;
    return count;
  }

 private:
  friend class FakeOutputFile;

  void store(FakeFileRecord& record, std::string_view bytes) {
    if (!record.open) throw std::logic_error("write to the closed file " + record.name);
    size_t fits = bytes.size();
    if (roomLeft_ && *roomLeft_ < fits) fits = *roomLeft_;
    if (roomLeft_) *roomLeft_ -= fits;
    record.writes.emplace_back(bytes.substr(0, fits));
    contents_[record.name] += bytes.substr(0, fits);
    if (fits < bytes.size()) throw OperationError(failure::kDiskFull);
  }
  // Cuts the file back to `offset` and stores `bytes` as one write from there.
  void rewrite(FakeFileRecord& record, uint64_t offset, std::string_view bytes) {
    if (!record.open) throw std::logic_error("write to the closed file " + record.name);
    std::string kept = record.written();
    if (offset > kept.size()) throw std::logic_error("rewrite past the end of " + record.name);
    kept.resize(offset);
    record.writes.assign(1, kept);
    record.rewrites.push_back(offset);
    contents_[record.name] = kept;
    store(record, bytes);
  }
  void sync(FakeFileRecord& record) {
    if (!record.open) throw std::logic_error("sync of the closed file " + record.name);
    if (syncFailure_) throw OperationError(*std::exchange(syncFailure_, std::nullopt));
    record.syncPoints.push_back(record.written().size());
  }
  void close(FakeFileRecord& record) {
    ++record.closes;
    if (!record.open) return;
    record.open = false;
    if (closeFailure_) throw OperationError(*std::exchange(closeFailure_, std::nullopt));
  }

  std::map<std::string, std::string> contents_;
  std::map<std::string, std::string> createFailures_;
  std::map<std::string, std::string> readFailures_;
  std::map<std::string, std::string> renameFailures_;
  std::vector<std::shared_ptr<FakeFileRecord>> records_;
  std::optional<size_t> roomLeft_;
  std::optional<std::string> closeFailure_;
  std::optional<std::string> syncFailure_;
};

inline void FakeOutputFile::write(std::string_view bytes) {
  files_.store(*record_, bytes);
}
inline void FakeOutputFile::sync() {
  files_.sync(*record_);
}
inline void FakeOutputFile::rewriteFrom(uint64_t offset, std::string_view bytes) {
  files_.rewrite(*record_, offset, bytes);
}
inline void FakeOutputFile::close() {
  files_.close(*record_);
}
inline bool FakeOutputFile::discardIfUnwritten() {
  if (!record_->open) return false;
  record_->open = false;
  ++record_->closes;
  if (!record_->written().empty()) return false;
  files_.remove(record_->name);
  return true;
}

}  // namespace fixlog
