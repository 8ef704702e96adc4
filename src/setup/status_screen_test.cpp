#include "setup/status_screen.h"

#include <gtest/gtest.h>

#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// A receiver on the network is named right of the NMEA mode on row 8; a
// serial device adds nothing, and row 16 keeps the settings as they are.
TEST(StatusScreen, ANetworkReceiversUrlIsShownOnRowEight) {
  const struct {
    const char* port;
    const char* com1;
    const char* com2;
    std::string row8;
  } cases[] = {
      {"COM1", "tcp://192.168.4.1:10110", "/dev/ttyS1",
       "FILE DATA:   (NMEA 0183 Standard)  COM1 = tcp://192.168.4.1:10110"},
      {"COM2", "/dev/ttyUSB0", "gpsd://localhost",
       "FILE DATA:   (NMEA 0183 Standard)  COM2 = gpsd://localhost"},
      {"COM1", "/dev/ttyUSB0", "tcp://h:1", "FILE DATA:   (NMEA 0183 Standard)"},
      // Cut to the columns left, so nothing runs onto row 9.
      {"COM1", "tcp://a-very-long-name-of-a-multiplexer.example.org:10110", "/dev/ttyS1",
       "FILE DATA:   (NMEA 0183 Standard)  COM1 = tcp://a-very-long-name-of-a-multipl..."},
  };
  for (const auto& c : cases) {
    RecorderHarness h;
    h.recorder.config.serialPort = c.port;
    h.recorder.config.serialOpenSpec = std::string(c.port) + ": 4800,N,8,1,ASC";
    h.recorder.devices.com1 = c.com1;
    h.recorder.devices.com2 = c.com2;
    h.recorder.state.tag.fieldLength = 40;
    drawStatusScreen(h.recorder);
    drawLinkRows(h.recorder);
    EXPECT_EQ(h.row(8), c.row8) << c.com1;
    EXPECT_EQ(h.linkRow(), std::string(c.port) + ": 4800,N,8,1,ASC") << c.com1;
    EXPECT_EQ(h.cell(9, 1).code, 201) << "the box top stays whole";
    if (c.row8.size() > 33) {
      EXPECT_EQ(h.cell(8, 40).foreground, 11);
    }
    EXPECT_LE(c.row8.size(), 80u);
  }
}

}  // namespace
}  // namespace fixlog
