#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/time_source.h"
#include "state/operation_error.h"

namespace fixlog {

// The quality file beside a data file: its name with ".csv" added, so
// SURVEY.003's is SURVEY.003.csv and the two sort side by side.
std::string qualityFileName(const std::string& dataFileName);

// The header row, the columns of every row in this order. A column is added
// here and in composeQualityRow (acquisition/quality_record), in the same place.
inline constexpr std::string_view kQualityHeader =
    "line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,vdop,"
    "altitude,geoid_separation,correction_age,station,sigma_latitude,sigma_longitude,"
    "sigma_altitude,tag,averaged,sd_north,sd_east";

// The quality file is a companion of its data file, never the record: a row
// reaches the operating system (a write) in the same pass as its data line's
// end, so a killed program loses none, but it is made durable at most once a
// second, and at every close and whenever the owner asks (a pause). A power
// cut may so take the last second of rows; the data lines are synced each.
inline constexpr int64_t kQualitySyncMicros = 1'000'000;

// The one owner of one quality file: its creation (an earlier file of the
// name kept as its numbered backup), its header, its rows, the sync policy,
// its close and its removal with an unwritten data file. Its failures never
// reach the caller: a file that cannot be created, written, synced or closed
// is given up for the rest of its data file, and the event log says why.
class QualityFile {
 public:
  QualityFile(FileSystem& files, EventLog& log, TimeSource& time)
      : files_(files), log_(log), time_(time) {}
  QualityFile(const QualityFile&) = delete;
  QualityFile& operator=(const QualityFile&) = delete;

  // An earlier quality file of `dataFileName` is kept as its numbered backup
  // (the log says so), before the data file is created.
  void keepEarlierFile(const std::string& dataFileName);
  // Creates the quality file of `dataFileName`. The header waits for the
  // first row (or the close), so an attempt that never writes a data line can
  // go without leaving a file.
  void open(const std::string& dataFileName);
  bool isOpen() const { return file_ != nullptr; }
  // Why the file was given up ("Disk full", ...), until the next open; empty
  // while it goes on.
  const std::string& stoppedBy() const { return stoppedBy_; }

  // One row's CSV text, without its line end: written at once, synced when a
  // second has passed since the last sync.
  void writeRow(std::string_view row);
  // The last row written, rewritten in place with values of its epoch that
  // came after it (a GST after the time sentence). Nothing when unchanged.
  void rewriteLastRow(std::string_view row);
  // The sync a row still waits for, once its second is up; called each pass.
  void syncIfDue();
  // Makes every row written durable now (a pause).
  void sync();
  // The header if it still waits, the sync, the close.
  void close();
  // With a data file that received nothing: removes the file when it holds
  // nothing either, else closes it.
  void closeWithUnwrittenDataFile();

 private:
  void giveUp(const OperationError& failure);
  void writeHeaderIfPending();
  void writeLine(std::string_view row);

  FileSystem& files_;
  EventLog& log_;
  TimeSource& time_;
  std::unique_ptr<OutputFile> file_;
  std::string name_;
  std::string stoppedBy_;
  bool headerPending_ = false;
  // Bytes in the file, and where its last row starts.
  uint64_t size_ = 0;
  uint64_t lastRowAt_ = 0;
  std::string lastRow_;
  bool unsynced_ = false;
  bool everSynced_ = false;
  int64_t lastSyncMicros_ = 0;
};

}  // namespace fixlog
