/*
 * Appends to the whole name, so the data file's extension stays.
 */
#include "recorder/quality_file.h"

namespace fixlog {

std::string qualityFileName(const std::string& dataFileName) {
  return dataFileName + ".csv";
}

}  // namespace fixlog
