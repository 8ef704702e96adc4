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
// CSV, the first row the header): every row of a line, one a position group,
// in order. Rows without a usable line number, and a row cut short (a
// program killed while it rewrote it), are left out.
using QualityRow = std::map<std::string, std::string>;
using QualityRows = std::map<int, std::vector<QualityRow>>;
QualityRows parseQualityFile(std::string_view bytes);

// Gives every position group that has a row its quality fields, its position
// every digit the row holds and its own time (date and time of the row, to
// the receiver's fraction). Rows are found by file name and line, and a
// line's rows go with its groups from the last one back: a recording made
// before every group had its row holds only the last group's.
// The rows are moved into their points: a day's rows are too many to hold twice.
void attachQuality(Survey& survey, std::map<std::string, QualityRows> rowsByFile);

// The first row that has a date and a time, in the order of `fileNames`, as
// the recorder's local clock would have read it then: the date of a survey
// from the receiver itself.
std::optional<ClockReading> firstRowReading(const std::map<std::string, QualityRows>& rowsByFile,
                                            const std::vector<std::string>& fileNames,
                                            double hourOffset);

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
