#include "config/first_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "config/config_reader.h"
#include "config/device_file.h"

namespace fixlog {
namespace {

std::string sample(const char* name) {
  std::ifstream file(std::string(FIXLOG_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The shipped samples are what --init writes for a USB receiver at UTC-8, so
// the two never drift apart.
TEST(FirstSettings, TheSamplesAreWhatInitWrites) {
  EXPECT_EQ(sample("FIXLOG.CFG"), firstConfigText("-8"));
  EXPECT_EQ(sample("FIXLOG.DEV"), firstDeviceText("/dev/ttyUSB0"));
}

// What --init writes is accepted as it stands, with the values it says.
TEST(FirstSettings, TheFilesAreAccepted) {
  ConfigReader reader(firstConfigText("5.5"));
  RecorderConfig config;
  readReservedItems(reader);
  readSettingItems(reader, config);
  EXPECT_NO_THROW(checkSettings(config));
  EXPECT_EQ(config.serialOpenText(), "COM1: 4800,N,8,1,ASC,CS0,DS0");
  EXPECT_EQ(config.rotationMinutes, 30);
  EXPECT_EQ(config.autoRecover, "Y");
  EXPECT_EQ(config.hourOffset, "5.5");
  EXPECT_THROW(reader.readItem(), std::exception);  // exactly 22 items

  const std::string byId = "/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7-if00";
  const DeviceSettings devices = parseDeviceFile(firstDeviceText(byId));
  EXPECT_EQ(devices.com1, byId);
  EXPECT_EQ(devices.clock, ClockMode::program);
  EXPECT_EQ(devices.log, "FIXLOG.LOG");
}

TEST(FirstSettings, HourOffsetOfTheMachinesZone) {
  const std::pair<long, const char*> cases[] = {
      {-8 * 3600, "-8"},
      {0, "0"},
      {3600, "1"},
      {5 * 3600 + 1800, "5.5"},
      {-(3 * 3600 + 1800), "-3.5"},
      {5 * 3600 + 2700, "5.75"},
      {12 * 3600 + 2700, "12.75"},
      {-(9 * 3600 + 1800), "-9.5"},
      {-1800, "-0.5"},
      {14 * 3600, "14"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(hourOffsetText(seconds), text) << seconds;
}

}  // namespace
}  // namespace fixlog
