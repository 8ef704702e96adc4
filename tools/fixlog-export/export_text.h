#pragma once

#include <string>
#include <string_view>

#include "survey.h"

namespace fixlog::exporter {

// Text of the data file or a file name (PC character set) as UTF-8, for XML,
// JSON and CSV, with control codes as their glyphs.
std::string utf8Text(std::string_view pcText);

// Degrees with seven decimals (about a centimetre): enough for every digit
// the data file holds, in either form.
std::string degreesText(double degrees);

// A point's latitude and longitude: every digit its quality row holds, else
// degreesText of the data file's value.
std::string latitudeText(const TrackPoint& point);
std::string longitudeText(const TrackPoint& point);

// "YYYY-MM-DDTHH:MM:SS[.ss]Z" and the local "YYYY-MM-DDTHH:MM:SS[.ss]+HH:MM"
// of a position (ISO 8601), the fraction as the receiver sent it.
std::string utcText(const Stamp& stamp);
std::string localText(const Stamp& stamp);

// "S.000 line 3": where a point came from.
std::string sourceText(const TrackPoint& point);

// The program's name and version, as the files it writes say.
std::string creatorText();

}  // namespace fixlog::exporter
