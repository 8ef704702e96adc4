#pragma once

#include <string>

// Key texts shared by the key decoder, the line editor and the keyboard commands.
namespace fixlog::keys {

inline constexpr char kCtrlC = 3;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEnter = 13;
inline constexpr char kCtrlP = 16;
inline constexpr char kCtrlR = 18;
inline constexpr char kCtrlX = 24;
inline constexpr char kCtrlZ = 26;
inline constexpr char kEscape = 27;

// PC scan codes of keys without a character code.
inline constexpr int kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanCtrlEnd = 117;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
// Alt+letter scan codes follow the keyboard rows: Alt+Q is 16 ... Alt+M is 50.

inline std::string single(char code) {
  return std::string(1, code);
}
inline std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace fixlog::keys
