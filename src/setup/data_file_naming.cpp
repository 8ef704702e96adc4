#include "setup/data_file_naming.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/line_counting_file.h"
#include "platform/number_format.h"
#include "recorder/notice_line.h"
#include "setup/quality_file.h"
#include "state/operation_error.h"
#include "state/text_ops.h"

namespace fixlog {

std::array<int, 12> monthLengths(int year) {
  return {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}

int dayOfYear(int month, int day, int year) {
  auto lengths = monthLengths(year);
  int total = day;
  for (int m = 1; m < month && m <= 12; ++m) total += lengths[m - 1];
  return total;
}

namespace {
std::string threeDigits(float n) {
  std::string digits = text::mid(numberText(n), 2);  // drop the sign position
  if (digits.size() == 1) return "00" + digits;
  if (digits.size() == 2) return "0" + digits;
  return digits;
}
}  // namespace

std::string makeAutomaticName(Clock& clock) {
  std::string date = clock.dateText();
  int month = static_cast<int>(parseNumber(text::mid(date, 1, 2)));
  int day = static_cast<int>(parseNumber(text::mid(date, 4, 2)));
  int year = static_cast<int>(parseNumber(text::mid(date, 7, 4)));
  float day_number = static_cast<float>(dayOfYear(month, day, year));
  std::string time = clock.timeText();
  return threeDigits(day_number) + text::right(date, 2) + text::left(time, 2) +
         text::mid(time, 4, 1);
}

std::string extensionText(float fileNumber) {
  return threeDigits(fileNumber);
}

void nameNextFile(FileNaming& naming) {
  // The extension is everything after the last dot, so numbers past 999 keep
  // the base name intact.
  std::string& name = naming.dataFileName;
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  name = base + "." + extensionText(naming.fileNumber);
}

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

void openDataFile(Recorder& recorder, const std::string& name) {
  recorder.dataFile.reset();
  FileSystem& files = recorder.io.files;
  // An earlier survey under this name (the same answer again, an automatic
  // name within the same ten minutes) is kept, never emptied; its quality
  // file goes with it.
  if (files.exists(name)) {
    const std::string backup = backupName(files, name);
    files.rename(name, backup);
    recorder.log.write("backup", name + " existed: kept as " + backup);
    raiseNotice(recorder, Notice::keptBackup, name + " existed: kept as " + backup);
  } else {
    clearNotice(recorder, Notice::keptBackup);
  }
  const std::string quality = qualityFileName(name);
  if (files.exists(quality)) {
    const std::string backup = backupName(files, quality);
    files.rename(quality, backup);
    recorder.log.write("backup", quality + " existed: kept as " + backup);
  }
  recorder.state.quality.dataFileLines = 0;
  recorder.dataFile =
      std::make_unique<LineCountingFile>(files.create(name), recorder.state.quality.dataFileLines);
  recorder.log.write("file", "opened " + name);
  openQualityFile(recorder, name);
}

void closeDataFile(Recorder& recorder) {
  if (recorder.dataFile) {
    std::unique_ptr<OutputFile> closing = std::move(recorder.dataFile);
    try {
      closing->close();
    } catch (const OperationError&) {
      closeQualityFile(recorder);
      throw;
    }
  }
  closeQualityFile(recorder);
}

void closeDataFileQuietly(Recorder& recorder) {
  closeQualityFile(recorder);
  if (!recorder.dataFile) return;
  try {
    recorder.dataFile->close();
  } catch (const OperationError&) {
  }
  recorder.dataFile.reset();
}

void closeDataFileAfterFailure(Recorder& recorder, const std::string& name) {
  if (!recorder.dataFile) return;
  if (recorder.dataFile->discardIfUnwritten()) {
    recorder.log.write("file", "removed " + name + ": nothing was written to it");
    discardUnwrittenQualityFile(recorder);
  } else {
    closeQualityFile(recorder);
  }
  recorder.dataFile.reset();
}

}  // namespace fixlog
