#pragma once

#include <array>
#include <string>

#include "platform/clock.h"

namespace fixlog {

// Days in each month of `year`; February has 29 when the year divides by 4.
std::array<int, 12> monthLengths(int year);
int dayOfYear(int month, int day, int year);
// DDDYYHHM from the clock's date and time: changes every ten minutes.
std::string makeAutomaticName(Clock& clock);
// The file numbers' extensions, the next file's name and the backups of
// earlier surveys are the data file's own (recorder/data_file).

}  // namespace fixlog
