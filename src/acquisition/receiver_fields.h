#pragma once

#include <string>
#include <string_view>

namespace fixlog {

// What a receiver's sentence says it knows. A receiver sends its position and
// time sentences before it has a fix, with empty or invalid fields; these
// tell a fix and a time of day from those.

// A GLL body is a fix when its status is A, its mode letter (when it sends
// one) is not N, latitude and longitude and their hemisphere letters (N or S,
// E or W) are present, the minutes are below 60 and the values lie within 90
// and 180 degrees.
bool isFix(std::string_view gllBody);

// The GLL's own UTC time of the fix, hhmmss, when its time field holds a time
// of day (hhmmss or hhmmss.ss..., in range); empty otherwise.
std::string fixTimeOfDay(std::string_view gllBody);

// A time body in ZDA's form (hhmmss.ss,dd,mm,yyyy,...) carries a time of day
// (hour to 23, minute to 59, second below 60) and a date (day 1 to 31, month
// 1 to 12, a year).
bool holdsTimeAndDate(std::string_view zdaBody);

}  // namespace fixlog
