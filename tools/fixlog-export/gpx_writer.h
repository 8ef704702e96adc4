#pragma once

#include <ostream>

#include "survey.h"

namespace fixlog::exporter {

// GPX 1.1: a waypoint per tagged record, one track with a segment per
// stretch of recording, the header as the track's description.
void writeGpx(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
