#include "console/key_decoder.h"

#include "console/cp437.h"
#include "console/keys.h"

namespace fixlog {
namespace {

constexpr unsigned char kEsc = 27;
constexpr unsigned char kBreak = 28;  // Ctrl+backslash

// A typed character whose PC code is a control code (→ is 26, ♥ 3, ⌂ 127)
// must not act as Ctrl+Z, Ctrl+C or Backspace: only control bytes are
// control keys.
uint8_t glyphKey(uint8_t code) {
  return code < 32 || code == 127 ? '?' : code;
}
constexpr size_t kLongestSequence = 16;

// Scan codes of a key alone and with Shift, Ctrl or Alt.
struct ScanCodes {
  int plain, shift, ctrl, alt;
};

enum KeyIndex { up, down, right, left, home, end, pageUp, pageDown, insert, del, f1 };

constexpr ScanCodes kScan[] = {
    {72, 72, 141, 152},    // up
    {80, 80, 145, 160},    // down
    {77, 77, 116, 157},    // right
    {75, 75, 115, 155},    // left
    {71, 71, 119, 151},    // home
    {79, 79, 117, 159},    // end
    {73, 73, 132, 153},    // page up
    {81, 81, 118, 161},    // page down
    {82, 82, 146, 162},    // insert
    {83, 83, 147, 163},    // delete
    {59, 84, 94, 104},     // F1; F2..F10 follow at +1
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
};

DecodedKey extended(int scan) {
  return {false, keys::extended(scan)};
}
DecodedKey single(int code) {
  return {false, keys::single(static_cast<char>(code))};
}

// The scan code of a key and the xterm modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4). Shift, Alt and Ctrl together are taken as Ctrl, as the PC did not
// tell them apart for these keys.
int scanOf(int key, int modifier) {
  // key: 0..9 for the KeyIndex keys before F1, 10..21 for F1..F12.
  int bits = modifier > 1 ? modifier - 1 : 0;
  const ScanCodes* codes;
  int offset = 0;
  if (key < f1) {
    codes = &kScan[key];
  } else if (key < f1 + 10) {
    codes = &kScan[f1];
    offset = key - f1;
  } else {
    codes = &kScan[f1 + 1 + (key - f1 - 10)];
  }
  int scan = (bits & 4)   ? codes->ctrl
             : (bits & 2) ? codes->alt
             : (bits & 1) ? codes->shift
                          : codes->plain;
  return scan + offset;
}

// Alt with a letter, a digit, '-' or '='; 0 for other characters.
int altScan(unsigned char b) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowStart[] = {16, 30, 44};
  if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
  for (int i = 0; i < 3; ++i) {
    size_t at = kRows[i].find(static_cast<char>(b));
    if (at != std::string_view::npos) return kRowStart[i] + static_cast<int>(at);
  }
  if (b >= '1' && b <= '9') return 120 + (b - '1');
  if (b == '0') return 129;
  if (b == '-') return 130;
  if (b == '=') return 131;
  return 0;
}

// Numbers of a parameter text such as "1;5"; an empty one counts as -1.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out{-1};
  for (char ch : text) {
    if (ch == ';') {
      out.push_back(-1);
    } else if (ch >= '0' && ch <= '9') {
      int& n = out.back();
      if (n < 10000) n = (n < 0 ? 0 : n * 10) + (ch - '0');
    } else {
      return {};  // private or intermediate characters: not a key of ours
    }
  }
  return out;
}

// The key of a letter final (CSI or SS3), or -1.
int letterKey(char final) {
  switch (final) {
    case 'A':
      return up;
    case 'B':
      return down;
    case 'C':
      return right;
    case 'D':
      return left;
    case 'H':
      return home;
    case 'F':
      return end;
    case 'P':
      return f1;
    case 'Q':
      return f1 + 1;
    case 'R':
      return f1 + 2;
    case 'S':
      return f1 + 3;
    default:
      return -1;
  }
}

// The key of a "CSI n ~" code, or -1.
int tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return home;
    case 2:
      return insert;
    case 3:
      return del;
    case 4:
    case 8:
      return end;
    case 5:
      return pageUp;
    case 6:
      return pageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return f1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return f1 + 5 + (n - 17);
    case 23:
      return f1 + 10;
    case 24:
      return f1 + 11;
    default:
      return -1;
  }
}

}  // namespace

std::vector<DecodedKey> KeyDecoder::feed(std::string_view bytes) {
  std::vector<DecodedKey> out;
  for (char ch : bytes) step(static_cast<unsigned char>(ch), out);
  return out;
}

std::vector<DecodedKey> KeyDecoder::idle() {
  std::vector<DecodedKey> out;
  switch (state_) {
    case State::escape:
      out.push_back(single(kEsc));
      break;
    case State::ss3:
      // ESC O and nothing after it: Alt+O.
      if (params_.empty()) out.push_back(extended(altScan('o')));
      break;
    case State::utf8:
      out.push_back(single('?'));
      break;
    default:
      break;  // an unfinished sequence is dropped
  }
  state_ = State::ground;
  return out;
}

void KeyDecoder::ground(unsigned char b, std::vector<DecodedKey>& out) {
  if (b == kBreak) {
    out.push_back({true, ""});
  } else if (b == kEsc) {
    state_ = State::escape;
  } else if (b == 127) {
    out.push_back(single(keys::kBackspace));
  } else if (b == 0) {
    // Ctrl+Space: the PC gives no key for it.
  } else if (b < 128) {
    out.push_back(single(b));  // characters, Enter, Tab, Ctrl+letter, 29..31
  } else if (!utf8_) {
    out.push_back(single(glyphKey(cp437::fromUnicode(b))));
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::utf8;
    utf8Length_ = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    utf8Left_ = utf8Length_ - 1;
    codePoint_ = b & (0x7F >> utf8Length_);
  } else {
    out.push_back(single('?'));  // a byte that cannot start a character
  }
}

void KeyDecoder::finishUtf8(std::vector<DecodedKey>& out) {
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = codePoint_ >= kSmallest[utf8Length_] && codePoint_ <= 0x10FFFF &&
               !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  out.push_back(single(valid ? glyphKey(cp437::fromUnicode(codePoint_)) : '?'));
  state_ = State::ground;
}

void KeyDecoder::finishSequence(char final, std::vector<DecodedKey>& out) {
  bool ss3 = state_ == State::ss3;
  state_ = State::ground;
  std::vector<int> p = numbers(params_);
  if (p.empty()) return;
  if (!ss3 && final == '~') {
    int key = tildeKey(p[0]);
    if (key >= 0) out.push_back(extended(scanOf(key, p.size() > 1 ? p[1] : 1)));
    return;
  }
  if (!ss3 && final == '^') {  // rxvt's Ctrl forms
    int key = tildeKey(p[0]);
    if (key >= 0) out.push_back(extended(scanOf(key, 5)));
    return;
  }
  if (!ss3 && final == 'Z' && p.size() == 1) {
    out.push_back(extended(15));  // Shift+Tab
    return;
  }
  if (ss3 && p.size() == 1 && p[0] < 0) {
    // The keypad in application mode, and rxvt's Ctrl+arrows.
    if (final == 'M') {
      out.push_back(single(keys::kEnter));
      return;
    }
    if (final >= 'p' && final <= 'y') {
      out.push_back(single('0' + (final - 'p')));
      return;
    }
    static constexpr std::string_view kCtrlArrows = "abcd";
    size_t at = kCtrlArrows.find(final);
    if (at != std::string_view::npos) {
      out.push_back(extended(scanOf(static_cast<int>(at), 5)));
      return;
    }
  }
  int key = letterKey(final);
  if (key < 0) return;
  // xterm sends "CSI 1;5F"; some terminals send "SS3 5F".
  int modifier = 1;
  if (p.size() >= 2) {
    modifier = p[1];
  } else if (ss3 && p[0] > 0) {
    modifier = p[0];
  }
  out.push_back(extended(scanOf(key, modifier)));
}

void KeyDecoder::step(unsigned char b, std::vector<DecodedKey>& out) {
  bool control = b < 0x20 || b == 0x7F || b >= 0x80;
  switch (state_) {
    case State::ground:
      ground(b, out);
      return;
    case State::escape:
      if (b == '[') {
        state_ = State::csi;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::ss3;
        params_.clear();
      } else if (b == kEsc) {
        out.push_back(single(kEsc));  // Esc, then perhaps a sequence
      } else if (control) {
        out.push_back(single(kEsc));
        state_ = State::ground;
        ground(b, out);
      } else {
        if (int scan = altScan(b)) out.push_back(extended(scan));
        state_ = State::ground;
      }
      return;
    case State::csi:
    case State::ss3:
    case State::discard:
      if (control) {
        // A key typed into an unfinished sequence: the sequence is dropped.
        state_ = State::ground;
        ground(b, out);
      } else if (b >= 0x40 && b <= 0x7E) {
        if (state_ == State::csi && b == '[' && params_.empty()) {
          state_ = State::linuxFunction;  // the Linux console's F1..F5
        } else if (state_ == State::discard) {
          state_ = State::ground;
        } else {
          finishSequence(static_cast<char>(b), out);
        }
      } else if (params_.size() < kLongestSequence) {
        params_ += static_cast<char>(b);
      } else {
        state_ = State::discard;
      }
      return;
    case State::linuxFunction:
      state_ = State::ground;
      if (b >= 'A' && b <= 'E') {
        out.push_back(extended(scanOf(f1 + (b - 'A'), 1)));
      } else if (control) {
        ground(b, out);
      }
      return;
    case State::utf8:
      if (b >= 0x80 && b <= 0xBF) {
        codePoint_ = (codePoint_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) finishUtf8(out);
      } else {
        out.push_back(single('?'));
        state_ = State::ground;
        ground(b, out);
      }
      return;
  }
}

}  // namespace fixlog
