#include "csv_writer.h"

#include "export_text.h"

namespace fixlog::exporter {

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

void writeCsv(const Survey& survey, std::ostream& out) {
  // Every position is a row, timed or not; `segment` counts from 1 in the
  // order of the track.
  out << "file,line,latitude,longitude,local_time,utc_time,tag,segment\r\n";
  int segmentNumber = 0;
  for (const Segment& segment : survey.segments) {
    ++segmentNumber;
    for (const TrackPoint& point : segment) {
      out << csvField(utf8Text(point.file)) << ',' << point.line << ','
          << degreesText(point.position.latitude) << ',' << degreesText(point.position.longitude)
          << ',' << (point.time ? localText(*point.time) : "") << ','
          << (point.time ? utcText(*point.time) : "") << ',' << csvField(utf8Text(point.tag)) << ','
          << segmentNumber << "\r\n";
    }
  }
}

}  // namespace fixlog::exporter
