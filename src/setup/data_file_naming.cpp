/*
 * Turns the clock's date and time texts into an eight-character file name, counting the day of the
 * year from month lengths that depend on the year.
 */
#include "setup/data_file_naming.h"

#include "platform/number_format.h"
#include "recorder/data_file.h"
#include "state/text_ops.h"

namespace fixlog {

std::array<int, 12> monthLengths(int year) {
  return {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}

int dayOfYear(int month, int day, int year) {
  auto lengths = monthLengths(year);
  int total = day;
  // Adds the full months before this one: 1 March 1996 gives 1 + 31 + 29 = 61. The bound of 12
  // keeps the index inside the table.
  for (int m = 1; m < month && m <= 12; ++m) total += lengths[m - 1];
  return total;
}

std::string makeAutomaticName(Clock& clock) {
  std::string date = clock.dateText();
  int month = static_cast<int>(parseNumber(text::mid(date, 1, 2)));
  int day = static_cast<int>(parseNumber(text::mid(date, 4, 2)));
  int year = static_cast<int>(parseNumber(text::mid(date, 7, 4)));
  float day_number = static_cast<float>(dayOfYear(month, day, year));
  std::string time = clock.timeText();
  // The day of the year in three digits, as a file number's extension has.
  return extensionText(day_number) + text::right(date, 2) + text::left(time, 2) +
         text::mid(time, 4, 1);
}

}  // namespace fixlog
