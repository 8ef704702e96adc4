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
// Creates (or empties) the named file as the data file.
void openDataFile(Recorder& recorder, const std::string& name);
// Closes the data file, swallowing a failure of its final flush: used where
// the program must go on regardless (recovery, the end of the program).
void closeDataFileQuietly(Recorder& recorder);

}  // namespace fixlog
