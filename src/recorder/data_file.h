#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/device_settings.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/time_source.h"
#include "recorder/notice_line.h"
#include "recorder/quality_file.h"
#include "state/operation_error.h"
#include "state/recorder_state.h"

namespace fixlog {

// The number's digits, padded to three with leading zeros (1000 and up as they are).
std::string extensionText(float fileNumber);

// The data file and, with QUALITY on, the quality file beside it: the data
// file's one owner, which holds the quality file's owner (recorder/quality_file)
// and takes it through set-up, rotation, recovery and the end with its data
// file. It is handed what it uses: the files, the clock of the quality rows'
// syncs, the event log, row 17, the naming record it opens by and moves on,
// the quality record whose rows it writes, and FIXLOG.DEV (QUALITY).
class DataFile {
 public:
  DataFile(FileSystem& files, TimeSource& time, EventLog& log, NoticeLine& notices,
           FileNaming& naming, FixQualityState& quality, const DeviceSettings& devices)
      : files_(files),
        time_(time),
        log_(log),
        notices_(notices),
        naming_(naming),
        qualityRecord_(quality),
        devices_(devices),
        quality_(newQualityFile()) {}
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  bool isOpen() const { return data_ != nullptr; }
  // Creates the file that the naming record names, new, as the data file,
  // and its quality file beside it. A file already there under either name is
  // first kept as its numbered backup, which the log says, and row 17 too for
  // the data file.
  void open();
  // Moves the naming on to the next file: its number one up and its name
  // following. Returns the name given up (the one the naming had).
  std::string moveToNextName();
  // Creates the file the naming names, and its quality file, as open() does,
  // as the successor of the open data file, which goes on taking lines: a
  // rotation makes sure of its next file before it lets go of the current
  // one. A data file that cannot be created raises and leaves nothing.
  void openSuccessor();
  // The successor becomes the data file; the one before is closed as close()
  // closes it (a close that fails is logged: every line in it was made
  // durable at its end). Returns the closed file's name.
  std::string changeToSuccessor();
  // Closes the data file and its quality file; a failure of the data file's
  // final flush is raised after both are released.
  void close();
  // The same, swallowing that failure: where the program must go on
  // regardless (the resumed set-up, the end of the program). Nothing when
  // the data file is closed already.
  void closeQuietly();
  // Closes the data file a failure ended; one that never received a byte (an
  // attempt whose port did not open, a disk full from the start) is removed,
  // with a quality file that holds nothing yet either, so an outage leaves no
  // empty files. Returns whether the naming's name is free again: the file
  // was removed, or none was open.
  bool closeAfterFailure();
  // Whether any byte has been written to the data file since it was created.
  bool anyWritten() const { return data_ && data_->anyWritten(); }

  // Items of a line (a position group), in one write, without a line end.
  void write(std::string_view items);
  // The quality rows its groups hold (quality.heldRows) are written, then
  // the last item of the line (possibly none) and the line end (CR LF) in
  // one write; the line is then made durable.
  void endLine(std::string_view lastItem = {});

  bool hasQualityFile() const { return quality_->isOpen(); }
  // The last row written, rewritten with the rest of its epoch
  // (QualityFile::rewriteLastRow), in the file that holds it.
  void rewriteLastQualityRow(std::string_view row);
  // The quality files' syncs (QualityFile::syncIfDue, sync).
  void syncQualityIfDue();
  void syncQuality();
  // The epoch of the last row has ended: a quality file a rotation kept open
  // for it is closed.
  void closeFinishedQualityFile();
  // Writes the rows the line's groups hold (quality.heldRows) now: at the
  // line's end, at the close, or for the earlier groups of a line once the
  // next group comes.
  void writeHeldQualityRows();

 private:
  OutputFile& data();
  std::unique_ptr<QualityFile> newQualityFile();
  std::unique_ptr<OutputFile> createDataFile(const std::string& name, QualityFile& quality);
  void closeCurrent();
  void discardSuccessor();
  void closeQualityFile();
  void noteQualityStopped();

  FileSystem& files_;
  TimeSource& time_;
  EventLog& log_;
  NoticeLine& notices_;
  FileNaming& naming_;
  FixQualityState& qualityRecord_;
  const DeviceSettings& devices_;
  std::unique_ptr<OutputFile> data_;
  // The name the data file was opened under, for the log.
  std::string name_;
  std::unique_ptr<QualityFile> quality_;
  // The quality file of the data file a rotation closed, kept open while its
  // last row's epoch goes on, so a GST sent after the time sentence reaches it.
  std::unique_ptr<QualityFile> finishing_;
  // A rotation's next file and its quality file, made before the change.
  std::unique_ptr<OutputFile> successor_;
  std::string successorName_;
  std::unique_ptr<QualityFile> successorQuality_;
};

}  // namespace fixlog
