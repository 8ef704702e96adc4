#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "survey.h"

namespace fixlog::exporter {

// The quality row's columns an export carries beside the position and time.
inline const std::vector<std::string> kQualityColumns = {"quality",        "status",
                                                         "mode",           "fix",
                                                         "satellites",     "hdop",
                                                         "pdop",           "vdop",
                                                         "altitude",       "geoid_separation",
                                                         "correction_age", "station",
                                                         "sigma_latitude", "sigma_longitude",
                                                         "sigma_altitude", "averaged",
                                                         "sd_north",       "sd_east"};

// The quality file the recorder writes beside a data file: NAME.000.csv.
std::string qualityPathOf(const std::string& dataFilePath);

// Its rows by the data file's line number, each by column name (RFC 4180
// CSV, the first row the header). Rows without a usable line number are left out.
using QualityRows = std::map<int, std::map<std::string, std::string>>;
QualityRows parseQualityFile(std::string_view bytes);

// Gives every record that has a row its quality fields, and its position
// every digit the row holds. Rows are found by file name and line, and moved
// into their points (a day's rows are too many to hold twice).
void attachQuality(Survey& survey, std::map<std::string, QualityRows> rowsByFile);

// The least fix (--min-fix) and the largest HDOP (--max-hdop) a point must
// have to stay; a point without a quality row never meets a filter.
struct QualityFilter {
  std::optional<int> minFixLevel;  // 1 gps, 2 dgps, 3 float, 4 fixed
  std::optional<double> maxHdop;
  bool active() const { return minFixLevel || maxHdop; }
};
// "gps", "dgps", "float", "fixed" as a level; nullopt for any other text.
std::optional<int> fixLevelNamed(std::string_view name);
// Keeps the points that meet the filter; segments left empty are removed.
void filterByQuality(Survey& survey, const QualityFilter& filter);

// GPX's fix of a row: none, 2d, 3d, dgps or pps; empty when the row says nothing.
std::string gpxFixOf(const std::map<std::string, std::string>& quality);

}  // namespace fixlog::exporter
