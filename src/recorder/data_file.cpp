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

DataFile::DataFile(Recorder& recorder) : recorder_(recorder), quality_(newQualityFile()) {}

std::unique_ptr<QualityFile> DataFile::newQualityFile() {
  return std::make_unique<QualityFile>(recorder_.io.files, recorder_.log, recorder_.io.time);
}

// The data file `name`, new: an earlier survey under this name (the same
// answer again, an automatic name within the same ten minutes) is kept,
// never emptied, and so is its quality file.
std::unique_ptr<OutputFile> DataFile::createDataFile(const std::string& name,
                                                     QualityFile& quality) {
  FileSystem& files = recorder_.io.files;
  if (files.exists(name)) {
    const std::string backup = backupName(files, name);
    files.rename(name, backup);
    recorder_.log.write("backup", name + " existed: kept as " + backup);
    raiseNotice(recorder_, Notice::keptBackup, name + " existed: kept as " + backup);
  } else {
    clearNotice(recorder_, Notice::keptBackup);
  }
  quality.keepEarlierFile(name);
  std::unique_ptr<OutputFile> file = files.create(name);
  recorder_.log.write("file", "opened " + name);
  return file;
}

void DataFile::open() {
  data_.reset();
  const std::string name = recorder_.state.naming.dataFileName;
  quality_->close();
  std::unique_ptr<OutputFile> file = createDataFile(name, *quality_);
  uint64_t& lines = recorder_.state.quality.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(std::move(file), lines);
  name_ = name;
  clearNotice(recorder_, Notice::qualityStopped);
  if (recorder_.devices.quality) quality_->open(name);
  noteQualityStopped();
}

void DataFile::openSuccessor() {
  discardSuccessor();
  const std::string name = recorder_.state.naming.dataFileName;
  successorQuality_ = newQualityFile();
  successor_ = createDataFile(name, *successorQuality_);
  successorName_ = name;
  if (recorder_.devices.quality) successorQuality_->open(name);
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
  quality_ = std::move(successorQuality_);
  clearNotice(recorder_, Notice::qualityStopped);
  noteQualityStopped();
  return closed;
}

// A successor the change never came for holds nothing: it goes.
void DataFile::discardSuccessor() {
  if (successorQuality_) successorQuality_->closeWithUnwrittenDataFile();
  successorQuality_.reset();
  if (successor_ && successor_->discardIfUnwritten()) {
    recorder_.log.write("file", "removed " + successorName_ + ": nothing was written to it");
  }
  successor_.reset();
}

// A quality file given up says so on row 17 too: the data file goes on.
void DataFile::noteQualityStopped() {
  if (!recorder_.devices.quality || quality_->stoppedBy().empty()) return;
  raiseNotice(
      recorder_, Notice::qualityStopped,
      qualityFileName(name_) + " stopped (" + quality_->stoppedBy() + "): the data file goes on");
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
  // A rotation: the last row's epoch may still send its GST, so its file
  // stays open for it until that epoch ends (closeFinishedQualityFile).
  writeHeldQualityRows();
  closeFinishedQualityFile();
  if (recorder_.state.quality.rowOpen) {
    finishing_ = std::move(quality_);
    quality_ = newQualityFile();
  } else {
    quality_->close();
  }
}

void DataFile::closeQuietly() {
  discardSuccessor();
  // Closed already (by a rotation, whose quality file may still be finishing).
  if (!data_) return;
  closeQualityFile();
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
    recorder_.state.quality.heldRows.clear();
    recorder_.state.quality.rowOpen = false;
    quality_->closeWithUnwrittenDataFile();
    closeFinishedQualityFile();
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
  // The rows first: a program killed between the two writes leaves rows of a
  // line without its end (as a line that never ends has), never a complete
  // line without its rows.
  writeHeldQualityRows();
  writeText(data(), lastItem, false);
}

// The rows of the line's groups go in the same pass as its end; the last may
// still take the rest of its epoch (rewriteLastQualityRow).
void DataFile::writeHeldQualityRows() {
  FixQualityState& quality = recorder_.state.quality;
  if (quality.heldRows.empty()) return;
  closeFinishedQualityFile();  // the last row is this file's from now on
  for (const QualityRow& row : quality.heldRows) quality_->writeRow(row.text);
  noteQualityStopped();
  quality.lastRow = std::move(quality.heldRows.back());
  quality.rowOpen = quality.lastRow.values.position.serial != 0;
  quality.heldRows.clear();
}

// A line that never gets its end (a rotation, a device error) keeps its
// groups' rows; none may go into the next file.
void DataFile::closeQualityFile() {
  writeHeldQualityRows();
  recorder_.state.quality.rowOpen = false;
  quality_->close();
  closeFinishedQualityFile();
}

void DataFile::closeFinishedQualityFile() {
  if (!finishing_) return;
  finishing_->close();
  finishing_.reset();
}

void DataFile::rewriteLastQualityRow(std::string_view row) {
  (finishing_ ? *finishing_ : *quality_).rewriteLastRow(row);
  noteQualityStopped();
}

void DataFile::syncQualityIfDue() {
  quality_->syncIfDue();
  if (finishing_) finishing_->syncIfDue();
  noteQualityStopped();
}

void DataFile::syncQuality() {
  quality_->sync();
  if (finishing_) finishing_->sync();
}

}  // namespace fixlog
