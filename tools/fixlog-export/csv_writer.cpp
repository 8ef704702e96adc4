#include "csv_writer.h"

#include "export_text.h"
#include "quality_reader.h"
#include "state/text_ops.h"

namespace fixlog::exporter {

using text::csvField;

void writeCsv(const Survey& survey, std::ostream& out) {
  // Every position is a row, timed or not; `segment` counts from 1 in the
  // order of the track. The quality columns come only when some record has a
  // quality row.
  bool withQuality = false;
  for (const Segment& segment : survey.segments) {
    for (const TrackPoint& point : segment) withQuality = withQuality || !point.quality.empty();
  }
  out << "file,line,latitude,longitude,local_time,utc_time,tag,segment";
  if (withQuality) {
    for (const std::string& column : kQualityColumns) out << ',' << column;
  }
  out << "\r\n";
  int segmentNumber = 0;
  for (const Segment& segment : survey.segments) {
    ++segmentNumber;
    for (const TrackPoint& point : segment) {
      out << csvField(utf8Text(point.file)) << ',' << point.line << ',' << latitudeText(point)
          << ',' << longitudeText(point) << ',' << (point.time ? localText(*point.time) : "") << ','
          << (point.time ? utcText(*point.time) : "") << ',' << csvField(utf8Text(point.tag)) << ','
          << segmentNumber;
      if (withQuality) {
        for (const std::string& column : kQualityColumns) {
          const std::string_view field = point.quality.field(column);
          out << ',' << (field.empty() ? std::string() : csvField(std::string(field)));
        }
      }
      out << "\r\n";
    }
  }
}

}  // namespace fixlog::exporter
