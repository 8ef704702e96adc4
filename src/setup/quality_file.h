#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recorder/recorder.h"

namespace fixlog {

// The quality file beside a data file: its name with ".csv" added, so
// SURVEY.003's is SURVEY.003.csv and the two sort side by side.
std::string qualityFileName(const std::string& dataFileName);

// The header row, the columns of every row in this order.
inline constexpr std::string_view kQualityHeader =
    "line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,vdop,"
    "altitude,geoid_separation,correction_age,station,sigma_latitude,sigma_longitude,"
    "sigma_altitude,tag,averaged,sd_north,sd_east";

// One row's fields, in the header's order, as texts.
using QualityRow = std::vector<std::string>;

// A field as RFC 4180 writes it: quoted, with quotes doubled, when it holds a
// comma, a quote or a line break.
std::string csvField(std::string_view field);

// With QUALITY on, creates (or empties) the quality file of the named data
// file and writes its header row. Called whenever a data file is opened.
void openQualityFile(Recorder& recorder, const std::string& dataFileName);
// Writes one row, with its line end, and makes it durable.
void writeQualityRow(Recorder& recorder, const QualityRow& row);
// Closes the quality file.
void closeQualityFile(Recorder& recorder);
// After its data file was removed unwritten: removes a quality file that holds
// nothing yet either, else closes it.
void discardUnwrittenQualityFile(Recorder& recorder);
// The data file is the record: a quality file that cannot be created, written
// or closed raises nothing. It is given up for the rest of its data file,
// the event log says why, and recording goes on.

}  // namespace fixlog
