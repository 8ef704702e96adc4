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

// A GGA, RMC or GNS body (by its sentence's three letters) in GLL's form, so
// every rule for a position reads it as it reads a GLL: latitude, its letter,
// longitude, its letter, the UTC time, a status (A when the sentence marks a
// fix: GGA quality other than 0, RMC status A, a GNS mode with a letter other
// than N) and a mode letter. A GLL body comes back as it is.
std::string gllFormBody(std::string_view type, std::string_view body);

// An RMC body rewritten as the ZDA body of the same instant: «hhmmss.ss,dd,mm,yyyy,,».
// The date's ddmmyy gives 19yy for years 80 to 99, 20yy otherwise; a date
// field that is not six digits leaves the date fields empty.
std::string zdaBodyFromRmc(std::string_view rmcBody);

// The UTC time field of a GLL, GGA, RMC, GNS or ZDA body (by its type's
// three letters), as sent; empty for other types.
std::string utcTimeField(std::string_view type, std::string_view body);

// A GLL-form body's time as a ZDA body without a date: «hhmmss.ss,,,,,».
std::string zdaBodyFromFix(std::string_view gllBody);

}  // namespace fixlog
