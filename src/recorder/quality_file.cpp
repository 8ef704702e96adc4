/*
 * Writes the CSV file that accompanies a data file. Opening creates it and leaves the header
 * pending; rows then go out at once, while syncs are spaced by a monotonic clock. An open file is
 * a non-null file_, and a failed create, write or sync resets it, which turns later rows and syncs
 * into no-ops until the next open.
 */
#include "recorder/quality_file.h"

#include <utility>

#include "recorder/backup_name.h"

namespace fixlog {

std::string qualityFileName(const std::string& dataFileName) {
  return dataFileName + ".csv";
}

void QualityFile::keepEarlierFile(const std::string& dataFileName) {
  const std::string name = qualityFileName(dataFileName);
  if (!files_.exists(name)) return;
  const std::string backup = backupName(files_, name);
  files_.rename(name, backup);
  log_.write("backup", name + " existed: kept as " + backup);
}

void QualityFile::open(const std::string& dataFileName) {
  close();
  name_ = qualityFileName(dataFileName);
  stoppedBy_.clear();
  size_ = lastRowAt_ = 0;
  lastRow_.clear();
  unsynced_ = everSynced_ = false;
  try {
    file_ = files_.createCompanion(name_);
    headerPending_ = true;
  } catch (const OperationError& failure) {
    giveUp(failure);
  }
}

// The data file is the record: a quality file that fails is given up for
// the rest of its data file (the event log says so), and recording goes on.
void QualityFile::giveUp(const OperationError& failure) {
  // Taken out of the member first, so the file counts as closed whatever follows. A second failure
  // while closing is dropped, since the first is the one logged.
  std::unique_ptr<OutputFile> file = std::move(file_);
  if (file) {
    try {
      file->close();
    } catch (const OperationError&) {
    }
  }
  log_.write("quality",
             name_ + ": " + failure.what() + "; no more quality rows for this data file");
  stoppedBy_ = failure.message();
}

void QualityFile::writeLine(std::string_view row) {
  std::string line;
  line.reserve(row.size() + 2);
  line.append(row).append("\r\n");
  file_->write(line);
  size_ += line.size();
  unsynced_ = true;
}

void QualityFile::writeHeaderIfPending() {
  if (!headerPending_) return;
  // Cleared before the write, so a header that fails is not tried again by a later close.
  headerPending_ = false;
  writeLine(kQualityHeader);
}

void QualityFile::writeRow(std::string_view row) {
  if (!file_) return;
  try {
    writeHeaderIfPending();
    // Taken after the header and before the row, so it marks the row's first byte. With 300 bytes
    // in the file, row "1,a" starts at 300 and the size becomes 305.
    lastRowAt_ = size_;
    writeLine(row);
    lastRow_.assign(row);
  } catch (const OperationError& failure) {
    giveUp(failure);
    return;
  }
  syncIfDue();
}

void QualityFile::rewriteLastRow(std::string_view row) {
  if (!file_ || lastRow_.empty() || row == lastRow_) return;
  try {
    std::string line;
    line.reserve(row.size() + 2);
    line.append(row).append("\r\n");
    file_->rewriteFrom(lastRowAt_, line);
    // The row may have grown or shrunk; the size is set from its start so that the next row's
    // offset is right.
    size_ = lastRowAt_ + line.size();
    lastRow_.assign(row);
    unsynced_ = true;
  } catch (const OperationError& failure) {
    giveUp(failure);
    return;
  }
  syncIfDue();
}

void QualityFile::syncIfDue() {
  if (!file_ || !unsynced_) return;
  // The first row after an open syncs without waiting, as there is no earlier sync to measure
  // from.
  if (everSynced_ && time_.monotonicMicros() - lastSyncMicros_ < kQualitySyncMicros) return;
  sync();
}

void QualityFile::sync() {
  if (!file_ || !unsynced_) return;
  try {
    file_->sync();
  } catch (const OperationError& failure) {
    giveUp(failure);
    return;
  }
  unsynced_ = false;
  everSynced_ = true;
  lastSyncMicros_ = time_.monotonicMicros();
}

void QualityFile::close() {
  if (!file_) return;
  try {
    writeHeaderIfPending();
  } catch (const OperationError& failure) {
    giveUp(failure);
    return;
  }
  sync();
  std::unique_ptr<OutputFile> file = std::move(file_);
  if (!file) return;  // the sync gave it up
  try {
    file->close();
  } catch (const OperationError& failure) {
    log_.write("quality", name_ + ": " + failure.what());
  }
}

void QualityFile::closeWithUnwrittenDataFile() {
  if (!file_) return;
  // A written header means the file holds something, so it is closed normally.
  if (!headerPending_) {
    close();
    return;
  }
  std::unique_ptr<OutputFile> file = std::move(file_);
  file->discardIfUnwritten();  // its data file's removal is logged
}

}  // namespace fixlog
