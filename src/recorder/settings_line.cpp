/*
 * Prints the serial open text and its trailing blanks as one run, the semicolon holding the cursor
 * between them.
 */
#include "recorder/settings_line.h"

#include <string>

#include "state/screen_layout.h"

namespace fixlog {

void showSerialSettings(Console& console, const RecorderConfig& config) {
  console.place(kSerialSettingsLine);
  console.print(config.serialOpenText(), PrintEnd::semicolon);
  console.print(std::string(24, ' '));
}

}  // namespace fixlog
