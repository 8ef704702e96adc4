/*
 * Paints the status screen in two stages around the opening of the serial link: the fixed parts
 * with the network source first, then the rows that describe an open link. Both stages draw
 * through the recorder's one console, whose cursor and colours carry over from one print to the
 * next, so the order of the calls is part of the layout.
 */
#include "setup/status_screen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "operator/keyboard_commands.h"
#include "recorder/notice_line.h"
#include "recorder/settings_line.h"
#include "state/screen_layout.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {
// These codes lie above 127, past the range of a signed char, hence the casts.
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kVertical = static_cast<char>(186);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);

// The horizontal line between a box row's corners.
std::string boxLine(const ScreenPlace& edge) {
  // The width counts both corners, so 80 gives 78 line characters. It must be at least 2: a
  // negative difference would become a huge size_t.
  return std::string(static_cast<size_t>(edge.width - 2), kHorizontal);
}

// Rows 21 and 22: the help of each command key at its place. A row is
// printed as one item from its first help's column, blanks between its
// helps, and its line end brings the cursor to the start of the next row.
void drawKeyHelp(Console& console) {
  std::vector<KeyHelp> helps;
  for (const KeyCommand& command : keyCommands()) {
    if (command.help) helps.push_back(*command.help);
  }
  // Rows are built left to right and top to bottom, so the helps must be in that order whatever
  // the order of the command table.
  std::ranges::sort(
      helps, {}, [](const KeyHelp& help) { return std::pair(help.place.row, help.place.column); });
  console.place(kKeyHelpIndent);
  for (size_t i = 0; i < helps.size();) {
    const ScreenPlace& first = helps[i].place;
    console.tabTo(first.column);
    std::string line;
    // The inner loop advances the shared index and takes at least the row's first help, so the
    // outer loop ends.
    for (; i < helps.size() && helps[i].place.row == first.row; ++i) {
      // Pads up to the next help's column: with the first at 1 and the next at 12, the line grows
      // to 11 characters. A help that runs past that column is cut there.
      line.resize(static_cast<size_t>(helps[i].place.column - first.column), ' ');
      line += helps[i].text;
    }
    console.print(line);
  }
}
}  // namespace

void showSentencesInUse(Recorder& recorder) {
  const SentenceChoiceState& choice = recorder.state.intake.choice;
  std::string text = "Position " + std::string(positionName(choice.position)) + "  Time " +
                     std::string(timeName(choice.time, choice.position));
  text.resize(static_cast<size_t>(kSentencesInUse.width), ' ');
  Console& console = recorder.io.console;
  Screen& screen = console.screen();
  const int row = screen.row(), column = screen.column();
  const int foreground = screen.foreground(), background = screen.background();
  // The place brings its own colours, so the caller's were read before it.
  console.place(kSentencesInUse);
  // The last column is never printed, so the screen does not scroll.
  console.printGlyphs(text.substr(0, Screen::kColumns - kSentencesInUse.column),
                      PrintEnd::semicolon);
  console.setColor(foreground, background);
  // After a full row the column can be one past the last; then only the colours are restored.
  if (column <= Screen::kColumns) console.locate(row, column);
}

void showNetworkSource(Recorder& recorder) {
  std::string port = text::upper(recorder.config.serialPort);
  // An all-blank port ends up empty here, and the next erase then starts at npos + 1, which is 0,
  // and does no harm.
  port.erase(0, port.find_first_not_of(' '));
  port.erase(port.find_last_not_of(' ') + 1);
  const std::string* value = port == "COM1"   ? &recorder.devices.com1
                             : port == "COM2" ? &recorder.devices.com2
                                              : nullptr;
  // Another port has no mapping, and a value without "://" names no URL.
  if (value == nullptr || value->find("://") == std::string::npos) return;
  std::string shown = port + " = " + *value;
  const auto width = static_cast<size_t>(kNetworkSourceLine.width);
  // The dots count towards the width: at width 40, a text of 45 keeps 37 characters and three
  // dots.
  if (shown.size() > width) shown = shown.substr(0, width - 3) + "...";
  shown.resize(width, ' ');
  Console& console = recorder.io.console;
  console.place(kNetworkSourceLine);
  console.printGlyphs(shown, PrintEnd::semicolon);
}

void drawStatusScreen(Recorder& recorder) {
  Console& console = recorder.io.console;
  const RecorderConfig& config = recorder.config;

  console.place(kTagPrompt);
  console.print("Input tag message, ENTER to record:");
  console.place(kTagField);
  // A length of 40 gives 39 blanks; a length of 0 would give -1, so it is held at 0.
  int fieldWidth = std::max(0, static_cast<int>(recorder.state.tag.fieldLength) - 1);
  console.print(std::string(static_cast<size_t>(fieldWidth), ' '), PrintEnd::semicolon);

  // The program name below sets only colours and prints where the last help row's line end left
  // the cursor, so the help must come first.
  drawKeyHelp(console);
  console.setColor(kProgramNameLine.foreground, kProgramNameLine.background);
  console.print("FIXLOG.EXE   ", PrintEnd::semicolon);
  console.print("   Version 3.5       Tidewrack");

  console.place(kFileDataLine);
  console.print("FILE DATA:   ", PrintEnd::semicolon);
  console.print(config.nmeaMode == "0" ? "(NMEA 0183 Standard)" : "(NMEA 0183 Custom)");
  // Drawn before the port opens, so a connection that fails shows where it
  // was going.
  showNetworkSource(recorder);

  console.place(kBoxTop);
  console.print(std::string(1, kTopLeft) + boxLine(kBoxTop) + kTopRight);
  // Only the rows between the corners get sides; the corner rows are printed whole.
  for (int row = kBoxTop.row + 1; row < kBoxBottom.row; ++row) {
    console.locate(row, kBoxTop.column);
    console.print(std::string(1, kVertical));
    console.locate(row, lastColumn(kBoxTop));
    console.print(std::string(1, kVertical));
  }
  console.locate(kBoxBottom.row, kBoxBottom.column);
  console.print(std::string(1, kBottomLeft) + boxLine(kBoxBottom) + kBottomRight);

  console.place(kPositionLabel);
  console.print("Position: ");
  console.locate(kLocalTimeLabel.row, kLocalTimeLabel.column);
  console.print("Local time: ");
  console.locate(kTagMessageLabel.row, kTagMessageLabel.column);
  console.print("Tag message: ");
}

void drawLinkRows(Recorder& recorder) {
  // The settings end in blanks on the same row as the sentences, so they go first.
  showSerialSettings(recorder.io.console, recorder.config);
  showSentencesInUse(recorder);
  recorder.noticeLine.redraw();
}

}  // namespace fixlog
