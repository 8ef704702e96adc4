#pragma once

#include <string>
#include <string_view>

#include "report_model.h"

namespace fixlog::exporter {

// Text for HTML and SVG: & < > " escaped.
std::string escaped(std::string_view text);

// A coordinate or length with one decimal, as the drawings write them.
std::string pixels(double value);

// The colour a fix kind is drawn in (row 17's colours, darkened for paper) and
// its class name in the report's style sheet.
const char* fixKindColour(FixKind kind);
const char* fixKindClass(FixKind kind);

// «2 h 05 min 07 s», «42.5 s».
std::string durationText(double seconds);

// A UTC instant as «YYYY-MM-DD HH:MM:SS» (with tenths when it has a fraction),
// or the same instant shifted by the survey's hour offset.
std::string utcInstantText(UtcSeconds utc);
std::string localInstantText(UtcSeconds utc, double hourOffset);

}  // namespace fixlog::exporter
