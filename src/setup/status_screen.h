#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// Draws the fixed parts of the status screen: everything above row 16.
void drawStatusScreen(Recorder& recorder);
// Rows 16 and 17: the serial settings and the notice line, drawn once the
// serial link is open.
void drawLinkRows(Recorder& recorder);
// Row 16, right of the settings: "Position GGA  Time RMC", the sentences in
// use ("auto" while the receiver has not yet shown which it sends). Cursor
// and colours are left as they were.
void showSentencesInUse(Recorder& recorder);
// Row 8, right of the NMEA mode: the port and its URL when FIXLOG.DEV maps the
// configured port to a network receiver (tcp:// or gpsd://); nothing for a
// serial device.
void showNetworkSource(Recorder& recorder);

}  // namespace fixlog
