#include "recorder/data_file.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/data_output.h"
#include "platform/line_counting_file.h"
#include "platform/number_format.h"
#include "recorder/notice_line.h"
#include "recorder/recorder.h"
#include "state/text_ops.h"

namespace fixlog {

std::string extensionText(float fileNumber) {
  std::string digits = text::mid(numberText(fileNumber), 2);  // drop the sign position
  if (digits.size() == 1) return "00" + digits;
  if (digits.size() == 2) return "0" + digits;
  return digits;
}

namespace {

// Gives `dataFileName` the extension of the current `fileNumber`.
void nameNextFile(FileNaming& naming) {
  // The extension is everything after the last dot, so numbers past 999 keep
  // the base name intact.
  std::string& name = naming.dataFileName;
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  name = base + "." + extensionText(naming.fileNumber);
}

}  // namespace

std::string backupName(const FileSystem& files, const std::string& name) {
  const std::string prefix = name + ".~";
  long highest = 0;
  for (const std::string& other : files.namesBeside(name)) {
    if (other.size() <= prefix.size() + 1 || other.compare(0, prefix.size(), prefix) != 0 ||
        other.back() != '~') {
      continue;
    }
    const std::string digits = other.substr(prefix.size(), other.size() - prefix.size() - 1);
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    highest = std::max(highest, std::stol(digits));
  }
  return prefix + std::to_string(highest + 1) + "~";
}

// An earlier survey under this name (the same answer again, an automatic
// name within the same ten minutes) is kept, never emptied.
void DataFile::keepEarlierFile(const std::string& name, bool onRow17) {
  FileSystem& files = recorder_.io.files;
  if (!files.exists(name)) return;
  const std::string backup = backupName(files, name);
  files.rename(name, backup);
  recorder_.log.write("backup", name + " existed: kept as " + backup);
  if (onRow17) raiseNotice(recorder_, Notice::keptBackup, name + " existed: kept as " + backup);
}

// The data file `name`, new; an earlier one, and its quality file, kept.
std::unique_ptr<OutputFile> DataFile::createDataFile(const std::string& name) {
  clearNotice(recorder_, Notice::keptBackup);
  keepEarlierFile(name, true);
  keepEarlierFile(qualityFileName(name), false);
  std::unique_ptr<OutputFile> file = recorder_.io.files.create(name);
  recorder_.log.write("file", "opened " + name);
  return file;
}

// The quality file beside `dataFileName`, or none: with QUALITY off, or when
// it cannot be created (which the log and row 17 say).
std::unique_ptr<OutputFile> DataFile::createQualityFile(const std::string& dataFileName) {
  if (!recorder_.devices.quality) return nullptr;
  const std::string name = qualityFileName(dataFileName);
  try {
    return recorder_.io.files.createCompanion(name);
  } catch (const OperationError& failure) {
    noteQualityGivenUp(name, failure);
    return nullptr;
  }
}

void DataFile::open() {
  data_.reset();
  const std::string name = recorder_.state.naming.dataFileName;
  std::unique_ptr<OutputFile> file = createDataFile(name);
  uint64_t& lines = recorder_.state.quality.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(std::move(file), lines);
  name_ = name;
  openQualityFile(name);
}

void DataFile::openSuccessor() {
  discardSuccessor();
  const std::string name = recorder_.state.naming.dataFileName;
  successor_ = createDataFile(name);
  successorName_ = name;
  successorQuality_ = createQualityFile(name);
}

std::string DataFile::changeToSuccessor() {
  if (!successor_) throw std::logic_error("a rotation changes files with no next file made");
  const std::string closed = name_;
  try {
    closeCurrent();
  } catch (const OperationError& failure) {
    recorder_.log.write("file", "closing " + closed + ": " + failure.what());
  }
  uint64_t& lines = recorder_.state.quality.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(std::move(successor_), lines);
  name_ = successorName_;
  qualityName_ = qualityFileName(name_);
  quality_ = std::move(successorQuality_);
  qualityHeaderPending_ = quality_ != nullptr;
  if (quality_) clearNotice(recorder_, Notice::qualityStopped);
  return closed;
}

// A successor the change never came for holds nothing: it goes.
void DataFile::discardSuccessor() {
  if (successorQuality_) successorQuality_->discardIfUnwritten();
  successorQuality_.reset();
  if (successor_ && successor_->discardIfUnwritten()) {
    recorder_.log.write("file", "removed " + successorName_ + ": nothing was written to it");
  }
  successor_.reset();
}

std::string DataFile::next() {
  FileNaming& naming = recorder_.state.naming;
  const std::string before = naming.dataFileName;
  naming.fileNumber = naming.fileNumber + 1;
  nameNextFile(naming);
  return before;
}

void DataFile::close() {
  discardSuccessor();
  closeCurrent();
}

void DataFile::closeCurrent() {
  if (data_) {
    std::unique_ptr<OutputFile> closing = std::move(data_);
    try {
      closing->close();
    } catch (const OperationError&) {
      closeQualityFile();
      throw;
    }
  }
  closeQualityFile();
}

void DataFile::closeQuietly() {
  discardSuccessor();
  closeQualityFile();
  if (!data_) return;
  try {
    data_->close();
  } catch (const OperationError&) {
  }
  data_.reset();
}

bool DataFile::closeAfterFailure() {
  discardSuccessor();
  if (!data_) return true;
  const bool removed = data_->discardIfUnwritten();
  if (removed) {
    recorder_.log.write("file", "removed " + name_ + ": nothing was written to it");
    discardUnwrittenQualityFile();
  } else {
    closeQualityFile();
  }
  data_.reset();
  return removed;
}

OutputFile& DataFile::data() {
  if (!data_) throw std::logic_error("the data file is written while none is open");
  return *data_;
}

void DataFile::write(std::string_view items) {
  writeText(data(), items, true);
}

void DataFile::endLine(std::string_view lastItem) {
  writeText(data(), lastItem, false);
}

// The data file is the record: a quality file that fails is given up for
// the rest of its data file (the event log says so), and recording goes on.
void DataFile::giveUpQualityFile(const OperationError& failure) {
  std::unique_ptr<OutputFile> file = std::move(quality_);
  if (file) {
    try {
      file->close();
    } catch (const OperationError&) {
    }
  }
  noteQualityGivenUp(qualityName_, failure);
}

void DataFile::noteQualityGivenUp(const std::string& name, const OperationError& failure) {
  recorder_.log.write("quality",
                      name + ": " + failure.what() + "; no more quality rows for this data file");
  raiseNotice(recorder_, Notice::qualityStopped,
              name + " stopped (" + failure.message() + "): the data file goes on");
}

// The header row, written before the file's first row.
void DataFile::writeQualityHeaderIfPending() {
  if (!quality_ || !qualityHeaderPending_) return;
  qualityHeaderPending_ = false;
  writeText(*quality_, kQualityHeader, false);
}

// A row still waiting for the rest of its epoch goes as it stands.
void DataFile::writePendingQualityRow() {
  FixQualityState& quality = recorder_.state.quality;
  if (!quality.rowPending) return;
  quality.rowPending = false;
  writeQualityRow(quality.pendingLine);
}

void DataFile::openQualityFile(const std::string& dataFileName) {
  writePendingQualityRow();
  quality_.reset();
  quality_ = createQualityFile(dataFileName);
  qualityName_ = qualityFileName(dataFileName);
  qualityHeaderPending_ = quality_ != nullptr;
  if (quality_) clearNotice(recorder_, Notice::qualityStopped);
}

void DataFile::writeQualityRow(std::string_view row) {
  if (!quality_) return;
  try {
    writeQualityHeaderIfPending();
    writeText(*quality_, row, false);
  } catch (const OperationError& failure) {
    giveUpQualityFile(failure);
  }
}

void DataFile::closeQualityFile() {
  writePendingQualityRow();
  if (!quality_) return;
  try {
    writeQualityHeaderIfPending();
  } catch (const OperationError& failure) {
    giveUpQualityFile(failure);
    return;
  }
  std::unique_ptr<OutputFile> file = std::move(quality_);
  try {
    file->close();
  } catch (const OperationError& failure) {
    recorder_.log.write("quality", qualityName_ + ": " + failure.what());
  }
}

void DataFile::discardUnwrittenQualityFile() {
  recorder_.state.quality.rowPending = false;
  if (!quality_) return;
  std::unique_ptr<OutputFile> file = std::move(quality_);
  if (!qualityHeaderPending_) {
    try {
      file->close();
    } catch (const OperationError&) {
    }
    return;
  }
  file->discardIfUnwritten();  // its data file's removal is logged
}

}  // namespace fixlog
