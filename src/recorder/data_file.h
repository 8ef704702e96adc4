#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "recorder/quality_file.h"
#include "state/operation_error.h"
#include "state/recorder_state.h"

namespace fixlog {

struct Recorder;

// The number's digits, padded to three with leading zeros (1000 and up as they are).
std::string extensionText(float fileNumber);
// The next free GNU-style numbered backup of `name`: NAME.~N~, N one above
// the highest kept so far.
std::string backupName(const FileSystem& files, const std::string& name);

// The data file and, with QUALITY on, its quality file: the one owner of both.
// Every data file is opened, written and closed here, and its quality file
// goes with it through set-up, rotation, recovery and the end. It is part of
// the Recorder, whose files, event log, naming, quality record and row 17 it
// uses.
//
// The quality file's failures never reach the caller: the data file is the
// record, so a quality file that cannot be created, written or closed is
// given up for the rest of its data file, the event log says why, and
// recording goes on.
class DataFile {
 public:
  explicit DataFile(Recorder& recorder) : recorder_(recorder) {}
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  bool isOpen() const { return data_ != nullptr; }
  // Creates the file that the naming record names, new, as the data file,
  // and its quality file beside it. A file already there under either name is
  // first kept as its numbered backup, which the log says, and row 17 too for
  // the data file. The quality file's header waits for its first row.
  void open();
  // Moves the naming on to the next file: its number one up and its name
  // following. Returns the name the naming had, for the log.
  std::string next();
  // Creates the file the naming names, and its quality file, as open() does,
  // as the successor of the open data file, which goes on taking lines: a
  // rotation makes sure of its next file before it lets go of the current
  // one. A data file that cannot be created raises and leaves nothing.
  void openSuccessor();
  // The successor becomes the data file; the one before is closed with its
  // quality file (a close that fails is logged: every line in it was made
  // durable at its end). Returns the closed file's name.
  std::string changeToSuccessor();
  // Closes the data file and its quality file; a failure of the data file's
  // final flush is raised after both are released.
  void close();
  // The same, swallowing that failure: where the program must go on
  // regardless (the resumed set-up, the end of the program).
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
  // The last item of a line (possibly none) and the line end (CR LF) in one
  // write; the line is then made durable.
  void endLine(std::string_view lastItem = {});

  bool hasQualityFile() const { return quality_ != nullptr; }
  // Writes one quality row (its CSV text), with its line end, and makes it durable.
  void writeQualityRow(std::string_view row);

 private:
  OutputFile& data();
  std::unique_ptr<OutputFile> createDataFile(const std::string& name);
  std::unique_ptr<OutputFile> createQualityFile(const std::string& dataFileName);
  void keepEarlierFile(const std::string& name, bool onRow17);
  void discardSuccessor();
  void closeCurrent();
  void noteQualityGivenUp(const std::string& name, const OperationError& failure);
  void openQualityFile(const std::string& dataFileName);
  void closeQualityFile();
  void discardUnwrittenQualityFile();
  void giveUpQualityFile(const OperationError& failure);
  void writeQualityHeaderIfPending();
  void writePendingQualityRow();

  Recorder& recorder_;
  std::unique_ptr<OutputFile> data_;
  // The name the data file was opened under, for the log.
  std::string name_;
  std::unique_ptr<OutputFile> quality_;
  std::string qualityName_;
  // The header row goes with the first row (or at the close), so a file that
  // a failed attempt made and never wrote can go with its data file.
  bool qualityHeaderPending_ = false;
  // A rotation's next file and its quality file, made before the change.
  std::unique_ptr<OutputFile> successor_;
  std::string successorName_;
  std::unique_ptr<OutputFile> successorQuality_;
};

}  // namespace fixlog
