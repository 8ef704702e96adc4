#include "recorder/data_file.h"

#include <stdexcept>
#include <utility>

#include "platform/data_output.h"
#include "platform/line_counting_file.h"
#include "platform/number_format.h"
#include "recorder/backup_name.h"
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

std::unique_ptr<QualityFile> DataFile::newQualityFile() {
  return std::make_unique<QualityFile>(files_, log_, time_);
}

// The data file `name`, new: an earlier survey under this name (the same
// answer again, an automatic name within the same ten minutes) is kept,
// never emptied, and so is its quality file.
std::unique_ptr<OutputFile> DataFile::createDataFile(const std::string& name,
                                                     QualityFile& quality) {
  if (files_.exists(name)) {
    const std::string backup = backupName(files_, name);
    files_.rename(name, backup);
    log_.write("backup", name + " existed: kept as " + backup);
    notices_.raise(Notice::keptBackup, name + " existed: kept as " + backup);
  } else {
    notices_.clear(Notice::keptBackup);
  }
  quality.keepEarlierFile(name);
  std::unique_ptr<OutputFile> file = files_.create(name);
  log_.write("file", "opened " + name);
  return file;
}

void DataFile::open() {
  data_.reset();
  const std::string name = naming_.dataFileName;
  quality_->close();
  std::unique_ptr<OutputFile> file = createDataFile(name, *quality_);
  uint64_t& lines = qualityRecord_.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(std::move(file), lines);
  name_ = name;
  notices_.clear(Notice::qualityStopped);
  if (devices_.quality) quality_->open(name);
  noteQualityStopped();
}

void DataFile::openSuccessor() {
  discardSuccessor();
  const std::string name = naming_.dataFileName;
  successorQuality_ = newQualityFile();
  successor_ = createDataFile(name, *successorQuality_);
  successorName_ = name;
  if (devices_.quality) successorQuality_->open(name);
}

std::string DataFile::changeToSuccessor() {
  if (!successor_) throw std::logic_error("a rotation changes files with no next file made");
  const std::string closed = name_;
  try {
    closeCurrent();
  } catch (const OperationError& failure) {
    log_.write("file", "closing " + closed + ": " + failure.what());
  }
  uint64_t& lines = qualityRecord_.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(std::move(successor_), lines);
  name_ = successorName_;
  quality_ = std::move(successorQuality_);
  notices_.clear(Notice::qualityStopped);
  noteQualityStopped();
  return closed;
}

// A successor the change never came for holds nothing: it goes.
void DataFile::discardSuccessor() {
  if (successorQuality_) successorQuality_->closeWithUnwrittenDataFile();
  successorQuality_.reset();
  if (successor_ && successor_->discardIfUnwritten()) {
    log_.write("file", "removed " + successorName_ + ": nothing was written to it");
  }
  successor_.reset();
}

// A quality file given up says so on row 17 too: the data file goes on.
void DataFile::noteQualityStopped() {
  if (!devices_.quality || quality_->stoppedBy().empty()) return;
  notices_.raise(Notice::qualityStopped, qualityFileName(name_) + " stopped (" +
                                             quality_->stoppedBy() + "): the data file goes on");
}

std::string DataFile::moveToNextName() {
  const std::string before = naming_.dataFileName;
  naming_.fileNumber = naming_.fileNumber + 1;
  nameNextFile(naming_);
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
  if (qualityRecord_.rowOpen) {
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
    log_.write("file", "removed " + name_ + ": nothing was written to it");
    qualityRecord_.heldRows.clear();
    qualityRecord_.rowOpen = false;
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
  FixQualityState& quality = qualityRecord_;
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
  qualityRecord_.rowOpen = false;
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
