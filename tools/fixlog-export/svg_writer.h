#pragma once

#include <ostream>
#include <string>

#include "survey.h"

namespace fixlog::exporter {

// Metres east and north of a centre, in a local equirectangular projection.
struct LocalProjection {
  double centreLatitude = 0;
  double centreLongitude = 0;
  double eastMetres(const Position& p) const;
  double northMetres(const Position& p) const;
};

// A local projection centred on the track's bounding box, and the box's
// width and height in metres, each at least `smallestMetres` (one record
// still gets a sensible scale).
struct TrackExtent {
  LocalProjection projection;
  double widthMetres = 0;
  double heightMetres = 0;
};
TrackExtent trackExtent(const Survey& survey, double smallestMetres);

// The length of a scale bar: 1, 2 or 5 times a power of ten metres, the
// longest not above `atMost`.
double scaleBarMetres(double atMost);

// The track drawn on one page: segments as lines, tagged records as labelled
// dots, the start and end marked, a scale bar in metres and a north arrow.
// The page is the same size whatever the track's extent.
void writeSvg(const Survey& survey, std::ostream& out);

}  // namespace fixlog::exporter
