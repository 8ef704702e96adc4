#pragma once

#include "console/console.h"

namespace fixlog {

// Two bells and the report, at the cursor in the colours in force.
void reportBadConfig(Console& console);

}  // namespace fixlog
