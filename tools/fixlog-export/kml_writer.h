#pragma once

#include <ostream>

#include "survey.h"

namespace fixlog::exporter {

// KML 2.2: the track as one placemark (a line per segment, a point for a
// segment of a single record) and a placemark per tagged record.
void writeKml(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
