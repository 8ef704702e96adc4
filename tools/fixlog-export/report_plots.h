#pragma once

#include <string>
#include <vector>

#include "report_model.h"

namespace fixlog::exporter {

// One plot against receiver time, ready to go into the page.
struct Plot {
  std::string id;     // «plot-fix», «plot-satellites», ...
  std::string title;  // «Satellites in use»
  std::string svg;
};

// Fix kind, satellites, HDOP/PDOP/VDOP, GST's sigmas and the correction age
// (the last two only when some record has them), outages and pauses shaded.
// Each series is thinned to the least and greatest value of each pixel
// column, so a spike of one record still shows.
std::vector<Plot> reportPlots(const Report& report);

}  // namespace fixlog::exporter
