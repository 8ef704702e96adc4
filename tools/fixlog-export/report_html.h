#pragma once

#include <ostream>

#include "report_model.h"
#include "survey.h"

namespace fixlog::exporter {

// The survey report: one HTML file that needs nothing else (its style and
// drawings inside, no script, a content policy that forbids every fetch),
// with the summary, the map, the plots against time and the tagged points.
// It prints on A4.
void writeHtmlReport(const Survey& survey, const Report& report, std::ostream& out);

}  // namespace fixlog::exporter
