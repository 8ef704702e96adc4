/*
 * Builds the next backup name from the highest number among the names beside the file, starting at
 * 1 when none counts.
 */
#include "recorder/backup_name.h"

#include <algorithm>

namespace fixlog {

std::string backupName(const FileSystem& files, const std::string& name) {
  const std::string prefix = name + ".~";
  long highest = 0;
  for (const std::string& other : files.namesBeside(name)) {
    if (other.size() <= prefix.size() + 1 || other.compare(0, prefix.size(), prefix) != 0 ||
        other.back() != '~') {
      continue;
    }
    const std::string digits = other.substr(prefix.size(), other.size() - prefix.size() - 1);
    // Nine digits fit even a 32-bit long, so neither std::stol nor the added one overflows.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    highest = std::max(highest, std::stol(digits));
  }
  return prefix + std::to_string(highest + 1) + "~";
}

}  // namespace fixlog
