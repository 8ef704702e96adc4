#pragma once

#include <ostream>

#include "survey.h"

namespace fixlog::exporter {

// GeoJSON (RFC 7946): the track as a LineString, a MultiLineString when it
// has several segments, with the times of its vertices in "coordTimes"; a
// Point per tagged record with its tag, time, file and line; a Point for a
// segment of a single record, which no line can hold.
void writeGeoJson(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
