#pragma once

#include <string>
#include <string_view>

#include "platform/corrections.h"
#include "recorder/recorder.h"

namespace fixlog {

// Row 17's words for corrections that flow: "RTCM 1 s old  512 B/s".
std::string correctionsTail(const CorrectionsReport& report);

// CORRECTIONS = ntrip://...: hands each GGA intake reads to the corrections
// feed, for a network mount's virtual station.
void hearForCorrections(CorrectionsFeed* feed, std::string_view line);

// Once a pass: the corrections' age and rate after row 17's notice, or why
// none reach the receiver as a notice of its own; each change in the event log.
void showCorrections(Recorder& recorder);

}  // namespace fixlog
