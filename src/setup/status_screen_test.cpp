#include "setup/status_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "operator/keyboard_commands.h"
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

// The key rows are drawn from the table of command keys: each help fills its
// place, in the place's colours, and nothing else stands on those rows. A
// help longer or shorter than its place, two helps over one cell, or a help
// on a row the drawing never reaches shows here.
TEST(StatusScreen, TheKeyRowsShowEachCommandKeysHelpAtItsPlace) {
  RecorderHarness h;
  h.recorder.state.tag.fieldLength = 40;
  drawStatusScreen(h.recorder);
  std::map<int, std::string> expectedRows;
  for (const KeyCommand& command : keyCommands()) {
    if (!command.help) continue;
    const KeyHelp& help = *command.help;
    SCOPED_TRACE(std::string(help.text));
    ASSERT_EQ(help.text.size(), static_cast<size_t>(help.place.width));
    std::string& row = expectedRows[help.place.row];
    row.resize(Screen::kColumns, ' ');
    row.replace(static_cast<size_t>(help.place.column - 1), help.text.size(), help.text);
    for (int column = help.place.column; column <= lastColumn(help.place); ++column) {
      EXPECT_EQ(h.cell(help.place.row, column).foreground, help.place.foreground) << column;
      EXPECT_EQ(h.cell(help.place.row, column).background, help.place.background) << column;
    }
  }
  ASSERT_FALSE(expectedRows.empty());
  for (auto& [row, text] : expectedRows) {
    EXPECT_EQ(h.row(row), text.substr(0, text.find_last_not_of(' ') + 1)) << "row " << row;
  }
}

}  // namespace
}  // namespace fixlog
