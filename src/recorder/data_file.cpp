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

void DataFile::open() {
  data_.reset();
  FileSystem& files = recorder_.io.files;
  const std::string name = recorder_.state.naming.dataFileName;
  // An earlier survey under this name (the same answer again, an automatic
  // name within the same ten minutes) is kept, never emptied; its quality
  // file goes with it.
  if (files.exists(name)) {
    const std::string backup = backupName(files, name);
    files.rename(name, backup);
    recorder_.log.write("backup", name + " existed: kept as " + backup);
    raiseNotice(recorder_, Notice::keptBackup, name + " existed: kept as " + backup);
  } else {
    clearNotice(recorder_, Notice::keptBackup);
  }
  quality_->close();
  quality_->keepEarlierFile(name);
  uint64_t& lines = recorder_.state.quality.dataFileLines;
  lines = 0;
  data_ = std::make_unique<LineCountingFile>(files.create(name), lines);
  name_ = name;
  recorder_.log.write("file", "opened " + name);
  if (recorder_.devices.quality) quality_->open(name);
}

std::string DataFile::next() {
  FileNaming& naming = recorder_.state.naming;
  const std::string before = naming.dataFileName;
  naming.fileNumber = naming.fileNumber + 1;
  nameNextFile(naming);
  return before;
}

void DataFile::close() {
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
  // Closed already (by a rotation, whose quality file may still be finishing).
  if (!data_) return;
  closeQualityFile();
  try {
    data_->close();
  } catch (const OperationError&) {
  }
  data_.reset();
}

void DataFile::closeAfterFailure() {
  if (!data_) return;
  if (data_->discardIfUnwritten()) {
    recorder_.log.write("file", "removed " + name_ + ": nothing was written to it");
    recorder_.state.quality.heldRows.clear();
    recorder_.state.quality.rowOpen = false;
    quality_->closeWithUnwrittenDataFile();
    closeFinishedQualityFile();
  } else {
    closeQualityFile();
  }
  data_.reset();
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
}

void DataFile::syncQualityIfDue() {
  quality_->syncIfDue();
  if (finishing_) finishing_->syncIfDue();
}

void DataFile::syncQuality() {
  quality_->sync();
  if (finishing_) finishing_->sync();
}

}  // namespace fixlog
