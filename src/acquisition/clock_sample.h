#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/reference_clock.h"
#include "recorder/recorder.h"

namespace fixlog {

// The UTC instant a time body in ZDA's form names (hhmmss[.ss],dd,mm,yyyy),
// in microseconds since 1970-01-01 00:00 UTC; nothing without a valid time
// and date.
std::optional<int64_t> receiverUtcMicros(std::string_view zdaBody);

// The sample of an epoch whose time body is `zdaBody` and whose first byte
// the machine read at `machineUtcMicros`. Without `receiverDate` the body's
// date is not the receiver's: its time of day counts on the machine's UTC day
// nearest to it.
std::optional<ClockSample> clockSampleOf(std::string_view zdaBody, int64_t machineUtcMicros,
                                         bool receiverDate = true);

// CLOCK = chrony:PATH: after a time record, hands the epoch's sample to the
// reference clock. A refused sample is row 17's notice and one log line
// until samples go again; recording never waits for it or stops.
void sendClockSample(Recorder& recorder, std::string_view zdaBody);

}  // namespace fixlog
