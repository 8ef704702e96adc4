#pragma once

#include <string>

#include "platform/files.h"

namespace fixlog {

// The next free GNU-style numbered backup of `name`: NAME.~N~, N one above
// the highest kept so far. An earlier data file and an earlier quality file
// of the name are both kept under it.
std::string backupName(const FileSystem& files, const std::string& name);

}  // namespace fixlog
