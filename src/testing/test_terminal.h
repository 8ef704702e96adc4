/*
 * Bytes passed to feed() go one at a time through a small state machine: plain text lands in the
 * grid at the cursor, while an escape sequence is collected until its final byte and then carried
 * out. The parser's state, the cursor and the pen outlast each call, so a sequence or a UTF-8
 * character may be split between two feeds. Drawn cells take the pen's colours and attributes as
 * they are at that moment. Tests then read the grid, the counters and the faults.
 */
#pragma once

// A small terminal emulator for tests: it understands exactly the sequences
// the renderer may send and records anything else as a fault, so a test can
// compare what a terminal would show with the frame it was given.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace fixlog::testing {

class TestTerminal {
 public:
  struct Glyph {
    std::string text = " ";
    int foreground = 39;  // SGR codes; 39 and 49 are the terminal's defaults
    int background = 49;
    bool blink = false;
    bool reverse = false;
  };

  // The "~" cells keep the default colours, so a cell the renderer never touched differs from a
  // blank one by its text.
  TestTerminal(int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns), grid_(rows, std::vector<Glyph>(columns)) {
    // Something the program did not draw, to show what a clear removes.
    for (auto& line : grid_)
      for (auto& g : line) g.text = "~";
  }

  void feed(std::string_view bytes) {
    for (char ch : bytes) step(static_cast<unsigned char>(ch));
  }

  // Rows and columns count from 1, as in the cursor sequences, and must lie within the grid.
  const Glyph& at(int row, int column) const { return grid_[row - 1][column - 1]; }
  // Trailing blanks are kept. A cell may hold several UTF-8 bytes, so the string can be longer
  // than the row has columns.
  std::string rowText(int row) const {
    std::string text;
    for (const auto& g : grid_[row - 1]) text += g.text;
    return text;
  }
  int row() const { return row_; }
  int column() const { return column_; }
  int bells() const { return bells_; }
  int scrolls() const { return scrolls_; }
  bool autowrap() const { return autowrap_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::vector<std::string>& faults() const { return faults_; }
  const Glyph& pen() const { return pen_; }

 private:
  void step(unsigned char b) {
    if (state_ == State::escape) {
      if (b == '[') {
        state_ = State::csi;
        sequence_.clear();
      } else {
        faults_.push_back("ESC " + std::string(1, static_cast<char>(b)));
        state_ = State::ground;
      }
      return;
    }
    if (state_ == State::csi) {
      // Bytes 0x40 to 0x7E end a CSI sequence; what comes before, such as "?25" in "?25l", is kept
      // in sequence_ for csi().
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::ground;
        csi(static_cast<char>(b));
      } else {
        sequence_ += static_cast<char>(b);
      }
      return;
    }
    if (pendingUtf8_ > 0) {
      utf8_ += static_cast<char>(b);
      if (--pendingUtf8_ == 0) put(utf8_);
      return;
    }
    if (b == 0x1B) {
      state_ = State::escape;
    } else if (b == '\r') {
      column_ = 1;
      wrapPending_ = false;
    } else if (b == '\n') {
      lineFeed();
    } else if (b == '\a') {
      ++bells_;
    } else if (b < 0x20 || b == 0x7F) {
      faults_.push_back("control byte " + std::to_string(b));
    } else if (b >= 0xC0) {
      utf8_ = std::string(1, static_cast<char>(b));
      // The lead byte tells how many bytes must follow: 0xC3 waits for one, 0xE2 for two, and the
      // character is drawn once the last has come.
      pendingUtf8_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    } else if (b >= 0x80) {
      faults_.push_back("stray UTF-8 continuation");
    } else {
      put(std::string(1, static_cast<char>(b)));
    }
  }

  void put(const std::string& text) {
    // The wrap is put off until another character comes. With 80 columns the 80th character leaves
    // the cursor in column 80 and the 81st opens the next row, so filling the bottom right cell
    // does not scroll by itself.
    if (wrapPending_) {
      column_ = 1;
      lineFeed();
      wrapPending_ = false;
    }
    Glyph g = pen_;
    g.text = text;
    grid_[row_ - 1][column_ - 1] = g;
    if (column_ < columns_) {
      ++column_;
    } else if (autowrap_) {
      wrapPending_ = true;
    }
  }

  // The column stays as it is. On the last row the top row is dropped and a blank one in default
  // colours is added below, which keeps the grid at rows_ rows.
  void lineFeed() {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    ++scrolls_;
    grid_.erase(grid_.begin());
    grid_.emplace_back(columns_);
  }

  // An omitted parameter becomes -1, to tell it from a written 0: "5;;7" gives 5, -1, 7. Empty
  // text gives a single -1, so the result is never empty and csi() may read p[0].
  std::vector<int> numbers(std::string_view text) const {
    std::vector<int> out;
    int n = -1;
    for (char ch : text) {
      if (ch >= '0' && ch <= '9') {
        n = (n < 0 ? 0 : n * 10) + (ch - '0');
      } else if (ch == ';') {
        out.push_back(n);
        n = -1;
      }
    }
    out.push_back(n);
    return out;
  }

  void csi(char final) {
    bool priv = !sequence_.empty() && sequence_[0] == '?';
    std::vector<int> p = numbers(priv ? std::string_view(sequence_).substr(1) : sequence_);
    auto arg = [&p](size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
    wrapPending_ = false;
    if (priv && (final == 'h' || final == 'l')) {
      bool on = final == 'h';
      if (p[0] == 7) {
        autowrap_ = on;
      } else if (p[0] == 25) {
        cursorVisible_ = on;
      } else {
        faults_.push_back("private mode " + sequence_ + final);
      }
    } else if (final == 'H') {
      row_ = std::min(arg(0, 1), rows_);
      column_ = std::min(arg(1, 1), columns_);
    } else if (final == 'G') {
      column_ = std::min(arg(0, 1), columns_);
    } else if (final == 'C') {
      column_ = std::min(column_ + arg(0, 1), columns_);
    } else if (final == 'A') {
      row_ = std::max(row_ - arg(0, 1), 1);
    } else if (final == 'B') {
      row_ = std::min(row_ + arg(0, 1), rows_);
    } else if (final == 'J' && arg(0, 0) == 2) {
      // The cursor stays where it was, and the cleared cells take the pen's colours but not its
      // blink or reverse.
      for (auto& line : grid_)
        for (auto& g : line) g = Glyph{" ", pen_.foreground, pen_.background, false};
    } else if (final == 'm') {
      // Codes apply from left to right, so "0;31" resets the pen and then sets the foreground; an
      // omitted code counts as 0.
      for (int code : p) sgr(code < 0 ? 0 : code);
    } else {
      faults_.push_back("CSI " + sequence_ + final);
    }
  }

  void sgr(int code) {
    if (code == 0) {
      pen_ = Glyph{};
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 25) {
      pen_.blink = false;
    } else if (code == 7 || code == 27) {
      pen_.reverse = code == 7;
    } else if (code == 39) {
      pen_.foreground = 39;
    } else if (code == 49) {
      pen_.background = 49;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      pen_.foreground = code;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      faults_.push_back("SGR " + std::to_string(code));
    }
  }

  enum class State { ground, escape, csi };
  int rows_;
  int columns_;
  std::vector<std::vector<Glyph>> grid_;
  State state_ = State::ground;
  std::string sequence_;
  std::string utf8_;
  int pendingUtf8_ = 0;
  int row_ = 1;
  int column_ = 1;
  // Set once the last column is filled with autowrap on; the next character then starts a new row.
  bool wrapPending_ = false;
  bool autowrap_ = true;
  bool cursorVisible_ = true;
  int bells_ = 0;
  int scrolls_ = 0;
  Glyph pen_;
  std::vector<std::string> faults_;
};

}  // namespace fixlog::testing
