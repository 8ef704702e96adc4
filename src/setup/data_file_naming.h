#pragma once

#include <array>
#include <string>

#include "recorder/recorder.h"

namespace fixlog {

// Days in each month of `year`; February has 29 when the year divides by 4.
std::array<int, 12> monthLengths(int year);
int dayOfYear(int month, int day, int year);
// DDDYYHHM from the clock's date and time: changes every ten minutes.
std::string makeAutomaticName(Clock& clock);
// The number's digits, padded to three with leading zeros (1000 and up as they are).
std::string extensionText(float fileNumber);
// Gives `dataFileName` the extension of the current `fileNumber`.
void nameNextFile(FileNaming& naming);
// The next free GNU-style numbered backup of `name`: NAME.~N~, N one above
// the highest kept so far.
std::string backupName(const FileSystem& files, const std::string& name);
// Creates the named file new as the data file. A file already there under
// that name is first kept as its numbered backup, which the log and row 17 say.
// Every data file is opened here and nowhere else.
void openDataFile(Recorder& recorder, const std::string& name);
// Closes the data file; a failure of its final flush is raised after the
// file is released.
void closeDataFile(Recorder& recorder);
// Closes the data file, swallowing a failure of its final flush: used where
// the program must go on regardless (recovery, the end of the program).
void closeDataFileQuietly(Recorder& recorder);
// Closes the data file a failure ended; one that never received a byte (an
// attempt whose port did not open, a disk full from the start) is removed, so
// an outage leaves no empty files. `name` is the file's, for the log.
void closeDataFileAfterFailure(Recorder& recorder, const std::string& name);

}  // namespace fixlog
