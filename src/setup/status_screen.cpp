#include "setup/status_screen.h"

#include <algorithm>
#include <string>

namespace fixlog {

namespace {
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kVertical = static_cast<char>(186);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);
}  // namespace

void showSerialSettings(Recorder& recorder) {
  Console& console = recorder.io.console;
  console.locate(16, 1);
  console.setColor(11, std::nullopt);
  console.print(recorder.config.serialOpenText(), PrintEnd::semicolon);
  console.print(std::string(24, ' '));
}

void drawStatusScreen(Recorder& recorder) {
  Console& console = recorder.io.console;
  const RecorderConfig& config = recorder.config;

  console.setColor(10, 0);
  console.locate(18, 1);
  console.print("Input tag message, ENTER to record:");
  console.setColor(0, 7);
  console.locate(19, 1);
  int fieldWidth = std::max(0, static_cast<int>(recorder.state.tag.fieldLength) - 1);
  console.print(std::string(static_cast<size_t>(fieldWidth), ' '), PrintEnd::semicolon);

  console.setColor(12, 0);
  console.locate(21, 1);
  console.tabTo(10);
  console.print("^P  to pause/restore program      ^X  to re-initialize COM port");
  console.tabTo(28);
  console.print("^Z  to terminate program");
  console.setColor(11, std::nullopt);
  console.print("FIXLOG.EXE   ", PrintEnd::semicolon);
  console.print("   Version 3.5       Tidewrack");

  console.setColor(11, 0);
  console.locate(8, 1);
  console.print("FILE DATA:   ", PrintEnd::semicolon);
  console.print(config.nmeaMode == "0" ? "(NMEA 0183 Standard)" : "(NMEA 0183 Custom)");

  console.setColor(14, std::nullopt);
  console.locate(9, 1);
  console.print(std::string(1, kTopLeft) + std::string(66, kHorizontal) + kTopRight);
  for (int row = 10; row <= 14; ++row) {
    console.locate(row, 1);
    console.print(std::string(1, kVertical));
    console.locate(row, 68);
    console.print(std::string(1, kVertical));
  }
  console.locate(15, 1);
  console.print(std::string(1, kBottomLeft) + std::string(66, kHorizontal) + kBottomRight);

  console.setColor(13, 0);
  console.locate(10, 3);
  console.print("Position: ");
  console.locate(12, 3);
  console.print("Local time: ");
  console.locate(14, 3);
  console.print("Tag message: ");

  recorder.io.serial.open(config.serialOpenText());
  showSerialSettings(recorder);
}

}  // namespace fixlog
