#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fixlog {

// The screen layout: where every field of the 80x25 screen stands and in which
// colours it is written. Rows and columns count from 1. Every step that
// writes to the screen takes its place from here, so the whole layout can be
// read, and changed, in one table.

// The text colours by name, as the program sets them. A foreground from 16 up
// blinks; a background shows modulo 8, so kLightRed behind a text shows red.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kWhite = 7;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlinking = 16;
inline constexpr int kBlinkingWhite = kBlinking + kWhite;
inline constexpr int kBlinkingYellow = kBlinking + kYellow;

// A colour pair; an empty part keeps the colour in force.
struct TextColours {
  std::optional<int> foreground;
  std::optional<int> background;
};

// One field: its first cell, the cells it covers (the blanks that fill or
// clear it, or its longest text; 0 where its length varies) and its colours
// (empty: the step writes in the colours in force).
struct ScreenPlace {
  int row;
  int column;
  int width;
  std::optional<int> foreground;
  std::optional<int> background;
};

constexpr int lastColumn(const ScreenPlace& place) {
  return place.column + place.width - 1;
}

// The blanks that fill or clear a place.
inline std::string blanksOver(const ScreenPlace& place) {
  return std::string(static_cast<std::size_t>(place.width), ' ');
}

// What a step leaves in force after writing a field in colours of its own.
inline constexpr TextColours kPlainColours{kWhite, kBlack};

// The start banner, printed below the shell's prompt before the screen is
// cleared: title, maker, purpose, and what stays in force for a report.
inline constexpr TextColours kBannerTitleColours{kBrightWhite, std::nullopt};
inline constexpr TextColours kBannerMakerColours{kYellow, std::nullopt};
inline constexpr TextColours kBannerPurposeColours{kLightCyan, std::nullopt};
inline constexpr TextColours kBannerEndColours{kLightGreen, std::nullopt};

// Rows 1 to 6: the start-up questions and their answer fields. The questions
// print where the cursor stands after the clear, one a row.
inline constexpr ScreenPlace kFrequencyQuestion{1, 1, 26, kWhite, kBlack};
inline constexpr ScreenPlace kFrequencyAnswer{1, 27, 3, kBlack, kWhite};
inline constexpr ScreenPlace kSecondsUnit{1, 30, 8, kWhite, kBlack};
// The sampling interval as a number (its sign position on column 26), when
// the answer was 0 or the standard mode shows five times it.
inline constexpr ScreenPlace kFrequencyShown{1, 26, 0, kBlack, kWhite};
inline constexpr ScreenPlace kFileNameQuestion{2, 1, 26, kWhite, kBlack};
// The answer field, and the data file's name after every opening of a file.
inline constexpr ScreenPlace kFileNameAnswer{2, 27, 8, kBlack, kWhite};
inline constexpr ScreenPlace kDegreesQuestion{3, 1, 33, kWhite, kBlack};
inline constexpr ScreenPlace kDegreesAnswer{3, 34, 1, kBlack, kWhite};
inline constexpr ScreenPlace kHeaderQuestion{5, 1, 24, kLightGreen, kBlack};
inline constexpr ScreenPlace kHeaderField{6, 1, 79, kBlack, kWhite};

// Row 1, right: the clock at every pass (in the colours in force) and the date
// on the first time record; that record's time also goes over the clock.
inline constexpr ScreenPlace kDate{1, 58, 10, kWhite, kBlack};
inline constexpr ScreenPlace kClock{1, 72, 8, std::nullopt, std::nullopt};

// Row 8: "FILE DATA:" and the NMEA mode; right of it, for a receiver on the
// network, the port and its URL ("COM1 = tcp://192.168.4.1:10110").
inline constexpr ScreenPlace kFileDataLine{8, 1, 33, kLightCyan, kBlack};
inline constexpr ScreenPlace kNetworkSourceLine{8, 36, 45, kLightCyan, kBlack};

// The box of rows 9 to 15, columns 1 to 68; its sides stand on the rows
// between top and bottom, in the first and last column.
inline constexpr ScreenPlace kBoxTop{9, 1, 68, kYellow, std::nullopt};
inline constexpr ScreenPlace kBoxBottom{15, 1, 68, kYellow, std::nullopt};

// Inside the box: the labels and the values written after them.
inline constexpr ScreenPlace kPositionLabel{10, 3, 10, kLightMagenta, kBlack};
inline constexpr ScreenPlace kLocalTimeLabel{12, 3, 12, kLightMagenta, kBlack};
inline constexpr ScreenPlace kTagMessageLabel{14, 3, 13, kLightMagenta, kBlack};
inline constexpr ScreenPlace kPositionField{10, 27, 26, kWhite, kBlack};
inline constexpr ScreenPlace kLocalTimeField{12, 27, 8, kWhite, kBlack};
// The last tag message; the loop writes it in the colours the time left.
inline constexpr ScreenPlace kTagMessageField{14, 27, 40, kWhite, kBlack};

// Recovery: the next file number over the box bottom, then the recovery line,
// which does not fit the rest of row 15 and so starts row 16.
inline constexpr ScreenPlace kNextFileNumber{15, 40, 0, kBlinkingYellow, kBlue};
inline constexpr ScreenPlace kRecoveryLine{16, 1, 48, kBlinkingYellow, kBlue};

// Row 16: the serial settings, and the notices written over them.
inline constexpr ScreenPlace kSerialSettingsLine{16, 1, 0, kLightCyan, std::nullopt};
inline constexpr ScreenPlace kDeviceErrorNotice{16, 1, 47, kBlinkingYellow, kBlack};
inline constexpr ScreenPlace kClosingPortNotice{16, 1, 48, std::nullopt, std::nullopt};
inline constexpr ScreenPlace kDataErrorWarning{16, 40, 29, kBlinkingYellow, kLightRed};
// The blanks after the warning.
inline constexpr ScreenPlace kDataErrorWarningEnd{16, 69, 9, kWhite, kBlack};

// Row 16, right of the settings: the sentences that give position and time.
inline constexpr ScreenPlace kSentencesInUse{16, 50, 30, kLightCyan, kBlack};

// Row 17: the hint for a receiver that sends no time sentence.
inline constexpr ScreenPlace kMissingTimeHintLine{17, 1, 0, kYellow, kBlack};

// Rows 18 and 19: the tag prompt and field, and the notices right of it.
inline constexpr ScreenPlace kTagPrompt{18, 1, 35, kLightGreen, kBlack};
inline constexpr ScreenPlace kTagField{19, 1, 39, kBlack, kWhite};
inline constexpr ScreenPlace kTaggingNotice{19, 49, 20, kBlinkingWhite, kBlack};
// Blanks written past the end of the row, so they run on into row 20.
inline constexpr ScreenPlace kTaggingNoticeClearing{19, 49, 39, kWhite, kBlack};
inline constexpr ScreenPlace kPausedNotice{19, 50, 24, kBlinkingWhite, kBlack};
inline constexpr ScreenPlace kPausedNoticeClearing{19, 50, 26, std::nullopt, std::nullopt};

// Rows 21 and 22: the command keys' help, one place a key, reached by blanks
// from column 1.
inline constexpr ScreenPlace kKeyHelpIndent{21, 1, 9, kLightRed, kBlack};
inline constexpr ScreenPlace kPauseKeyHelp{21, 10, 28, kLightRed, kBlack};
inline constexpr ScreenPlace kReopenKeyHelp{21, 44, 29, kLightRed, kBlack};
inline constexpr ScreenPlace kTerminateKeyHelp{22, 28, 24, kLightRed, kBlack};

// Row 23: the program's name and version; recovery blanks part of it in the
// colours in force, and the program leaves the cursor there when it ends.
inline constexpr ScreenPlace kProgramNameLine{23, 1, 43, kLightCyan, std::nullopt};
inline constexpr ScreenPlace kRecoveryBlankLine{23, 1, 47, std::nullopt, std::nullopt};
inline constexpr ScreenPlace kFinalCursor{23, 1, 0, kWhite, kBlack};

}  // namespace fixlog
