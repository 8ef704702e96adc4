/*
 * Rings the console bell twice and prints a fixed notice about the configuration file, one table
 * entry to a call. It only reports; what happens next is left to the caller.
 */
#include "config/bad_config_report.h"

namespace fixlog {

void reportBadConfig(Console& console) {
  console.bell();
  console.bell();
  static constexpr const char* kLines[] = {
      "",
      "FIXLOG.EXE     Version 3.5",
      "",
      "Bad or missing configuration file. Check to see you have the file FIXLOG.CFG",
      "in the same directory as this program. See the FIXLOG.TXT file for further",
      "details. Previous versions of the configuration file may not work with this",
      "program.",
      "",
  };
  for (const char* line : kLines) console.print(line);
}

}  // namespace fixlog
