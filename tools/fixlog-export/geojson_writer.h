#pragma once

#include <ostream>

#include "survey.h"

namespace fixlog::exporter {

// GeoJSON (RFC 7946): a FeatureCollection of one Point a position, in
// recording order, each with its time (UTC, and local with its offset), file,
// line, segment, tag and quality fields, every property of one type.
void writeGeoJson(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
