#include "config/device_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

TEST(DeviceFile, EmptyTextKeepsTheDefaults) {
  DeviceSettings settings = parseDeviceFile("");
  EXPECT_EQ(settings.com1, "/dev/ttyS0");
  EXPECT_EQ(settings.com2, "/dev/ttyS1");
  EXPECT_EQ(settings.clock, ClockMode::program);
  EXPECT_EQ(settings.sound, SoundMode::automatic);
}

TEST(DeviceFile, ReadsEveryKey) {
  DeviceSettings settings = parseDeviceFile(
      "# devices of the survey laptop\r\n"
      "\r\n"
      "  com1 =  /dev/ttyUSB0  \r\n"
      "Com2=/tmp/fixlog pty\r\n"
      "   # indented comment\n"
      "\t\n"
      "CLOCK = System\n"
      "sound\t=\tOFF");
  EXPECT_EQ(settings.com1, "/dev/ttyUSB0");
  EXPECT_EQ(settings.com2, "/tmp/fixlog pty");
  EXPECT_EQ(settings.clock, ClockMode::system);
  EXPECT_EQ(settings.sound, SoundMode::off);
}

TEST(DeviceFile, ValueNames) {
  const struct {
    const char* line;
    ClockMode clock;
    SoundMode sound;
  } cases[] = {
      {"CLOCK = program", ClockMode::program, SoundMode::automatic},
      {"CLOCK = system", ClockMode::system, SoundMode::automatic},
      {"SOUND = auto", ClockMode::program, SoundMode::automatic},
      {"SOUND = speaker", ClockMode::program, SoundMode::speaker},
      {"SOUND = Audio", ClockMode::program, SoundMode::audio},
      {"SOUND = off", ClockMode::program, SoundMode::off},
  };
  for (const auto& c : cases) {
    DeviceSettings settings = parseDeviceFile(c.line);
    EXPECT_EQ(settings.clock, c.clock) << c.line;
    EXPECT_EQ(settings.sound, c.sound) << c.line;
  }
}

TEST(DeviceFile, PathsAreTakenAsWritten) {
  // Everything after the first "=" is the path, "=" and "#" included.
  DeviceSettings settings = parseDeviceFile("COM1 = /dev/serial/by-id/a=b#1\n");
  EXPECT_EQ(settings.com1, "/dev/serial/by-id/a=b#1");
}

TEST(DeviceFile, RefusedLinesNameTheLineAndTheFault) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"# ports\nCOM1 = /dev/ttyUSB0\nCOM3 = /dev/ttyUSB1\n",
       "FIXLOG.DEV line 3: unknown key \"COM3\""},
      {"COM1 /dev/ttyUSB0\r\n",
       "FIXLOG.DEV line 1: expected KEY = VALUE, found \"COM1 /dev/ttyUSB0\""},
      {"\r\n\r\nCOM2 =   \r\n", "FIXLOG.DEV line 3: empty device path for COM2"},
      {"com1=", "FIXLOG.DEV line 1: empty device path for COM1"},
      {"\nCLOCK = fast\n", "FIXLOG.DEV line 2: unknown CLOCK value \"fast\" (program or system)"},
      {"SOUND = loud",
       "FIXLOG.DEV line 1: unknown SOUND value \"loud\" (auto, speaker, audio or off)"},
      {"SOUND =", "FIXLOG.DEV line 1: unknown SOUND value \"\" (auto, speaker, audio or off)"},
      {"= /dev/ttyUSB0", "FIXLOG.DEV line 1: unknown key \"\""},
  };
  for (const auto& c : cases) {
    try {
      parseDeviceFile(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DeviceFileError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(DeviceFile, NetworkPortsAreCheckedAndKeptAsWritten) {
  DeviceSettings settings =
      parseDeviceFile("COM1 = tcp://192.168.4.1:10110\nCOM2 = gpsd://localhost\n");
  EXPECT_EQ(settings.com1, "tcp://192.168.4.1:10110");
  EXPECT_EQ(settings.com2, "gpsd://localhost");
  try {
    parseDeviceFile("# the boat's multiplexer\nCOM1 = tcp://mux\n");
    ADD_FAILURE() << "a tcp URL without a port was accepted";
  } catch (const DeviceFileError& e) {
    EXPECT_STREQ(e.what(),
                 "FIXLOG.DEV line 2: bad COM1 URL \"tcp://mux\": no port: tcp://HOST:PORT");
    EXPECT_EQ(e.line(), 2);
  }
}

}  // namespace
}  // namespace fixlog
