#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quality_row.h"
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

// A column's field as a number: nothing when it is empty or not one.
std::optional<double> numberIn(const QualityRow& row, const char* key);

// The quality file the recorder writes beside a data file: NAME.000.csv.
std::string qualityPathOf(const std::string& dataFilePath);

// A quality file's rows by the data file's line number: every row of a line,
// one a position group, in order. Rows without a usable line number, and a
// row cut short (a program killed while it rewrote it), are left out.
class QualityRows {
 public:
  QualityRows() = default;
  explicit QualityRows(std::shared_ptr<const QualityTable> table);

  // The lines that have rows.
  size_t size() const;
  // The rows of a line, in order; none for a line without.
  std::vector<QualityRow> of(int line) const;
  // The rows of every line, in line order.
  std::vector<QualityRow> all() const;

 private:
  struct LineRow {
    int line;
    uint32_t row;
  };
  std::shared_ptr<const QualityTable> table_;
  std::vector<LineRow> byLine_;  // sorted by line, each line's rows in file order
};
QualityRows parseQualityFile(std::string_view bytes);

// Gives every position group that has a row its quality fields, its position
// every digit the row holds and its own time (date and time of the row, to
// the receiver's fraction). Rows are found by file name and line, and a
// line's rows go with its groups from the last one back: a recording made
// before every group had its row holds only the last group's.
void attachQuality(Survey& survey, const std::map<std::string, QualityRows>& rowsByFile);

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
std::string gpxFixOf(const QualityRow& quality);

}  // namespace fixlog::exporter
