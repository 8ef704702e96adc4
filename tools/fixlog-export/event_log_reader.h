#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_line.h"

namespace fixlog::exporter {

// One line of the recorder's event log (FIXLOG.LOG): the machine's UTC time,
// the recorder's own clock (the receiver's local time once a time record has
// set it), the event and its details.
struct LogEvent {
  std::string machineUtc;  // «2026-12-24T02:45:03.412Z», as written
  TimeOfDay clock;
  std::string name;     // «start», «file», «device-error», «back», ...
  std::string details;  // the rest of the line, maybe empty
};

// The event log's lines that have both stamps and an event, in order; any
// other line (a torn last line after a power cut) is left out.
std::vector<LogEvent> parseEventLog(std::string_view bytes);

}  // namespace fixlog::exporter
