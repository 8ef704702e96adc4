#pragma once

#include <string>

#include "report_model.h"
#include "survey.h"

namespace fixlog::exporter {

// The track as an SVG element drawn to scale in a local projection (true
// distances along the meridians and the centre parallel): coloured by fix
// kind, broken at every segment, outages as dashed jumps, tagged points as
// labelled markers whose labels are placed off the track, a graticule with
// labels, a scale bar and a north arrow. What is drawn is thinned to what a
// pixel can show; nothing is left out of the counts.
std::string reportMapSvg(const Survey& survey, const Report& report);

}  // namespace fixlog::exporter
