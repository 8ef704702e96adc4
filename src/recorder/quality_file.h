#pragma once

#include <string>
#include <string_view>

namespace fixlog {

// The quality file beside a data file: its name with ".csv" added, so
// SURVEY.003's is SURVEY.003.csv and the two sort side by side. It is opened,
// written and closed with its data file (recorder/data_file).
std::string qualityFileName(const std::string& dataFileName);

// The header row, the columns of every row in this order.
inline constexpr std::string_view kQualityHeader =
    "line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,vdop,"
    "altitude,geoid_separation,correction_age,station,sigma_latitude,sigma_longitude,"
    "sigma_altitude,tag,averaged,sd_north,sd_east";

}  // namespace fixlog
