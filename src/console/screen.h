#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace fixlog {

// One character cell: a code page 437 code and its colours as the program set
// them (foreground 0..31, 16..31 blinking; background 0..15, shown modulo 8).
struct Cell {
  uint8_t code = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

// A cell that the eye sees: a character other than a blank, or a blank on a
// background other than black.
inline bool showsSomething(const Cell& cell) {
  return cell.code != ' ' || cell.background % 8 != 0;
}

// The columns of one row that changed, first..last (1-based); empty when
// first > last.
struct ChangedColumns {
  int first = 1;
  int last = 0;
  bool empty() const { return first > last; }
  void add(int from, int to) {
    if (empty()) {
      first = from;
      last = to;
    } else {
      if (from < first) first = from;
      if (to > last) last = to;
    }
  }
  bool operator==(const ChangedColumns&) const = default;
};

// Told about what the screen does, so a renderer can show it.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // Before the first clear the screen is a stream below the shell's prompt:
  // each character and new line is reported as it is printed.
  virtual void streamCharacter(const Cell& cell) = 0;
  virtual void streamNewLine() = 0;
  // Cells or the cursor changed (after the first clear); the screen's
  // changes() say which cells.
  virtual void changed() = 0;
  virtual void bell() = 0;
};

// The 80x25 text screen and its print rules. Rows 1..24 form the text window,
// which scrolls; row 25 lies outside it and never scrolls. A new line started
// on row 25 itself goes to column 1 of row 25 and scrolls nothing.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  Screen();

  const Cell& cell(int row, int column) const;  // 1-based
  int row() const { return row_; }
  int column() const { return column_; }  // 81 after a character in column 80
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  bool streaming() const { return streaming_; }  // true until the first clear
  // The last row that shows anything (see showsSomething); 0 when none does.
  int lastRowInUse() const;

  // The codes of a row as bytes (for tests and the renderer).
  std::string rowText(int row) const;

  // Unchecked forms; Console checks the ranges. moveTo also takes column 81.
  void moveTo(int row, int column);
  void setColors(int foreground, int background);
  // Blanks all 25 rows in the current colours and homes the cursor. The first
  // clear (or code 12) ends streaming mode.
  void clear();

  // Prints one item (a text; numbers come as their text plus a blank). The
  // fitting rule applies when `checkFit` is set (every ordinary item).
  void printItem(std::string_view text, bool checkFit = true);
  // As printItem, but every code is shown as its glyph, those below 32
  // included: for text from outside the program (the receiver), which must
  // never act as a print rule (a line end, a clear, a cursor move).
  void printGlyphs(std::string_view text);
  void zoneAdvance();  // the "," separator
  void newLine();
  void tabTo(int n);
  void spaceOut(int n);

  // For the keyboard question's echo, which redraws its answer in place:
  // writes one cell in the current colours without moving the cursor or
  // applying any print rule, and tells no one; a moveTo afterwards reports
  // the change. Not streamed.
  void putCell(int row, int column, uint8_t code);
  // Scrolls rows 1..24 up by one and blanks row 24 in the current colours.
  void scrollWindow();

  // The cells changed since the last takeChanges(), row by row. Every cell
  // counts as changed until the first call: none has been shown yet.
  using Changes = std::array<ChangedColumns, kRows>;
  const Changes& changes() const { return changed_; }
  void takeChanges() { changed_ = Changes{}; }

  void setObserver(ScreenObserver* observer) { observer_ = observer; }
  // Runs before the bell reaches the observer, for code 7 in printed text and
  // for the bell itself; Console waits there for the tones to end.
  void setBellHandler(std::function<void()> handler) { bellHandler_ = std::move(handler); }
  void ringBell();

 private:
  void putCode(uint8_t code);
  // The fitting rule: a new line first when an item of `length` does not fit.
  void fitItem(size_t length);
  void writeCell(uint8_t code);
  void startNewLine();
  void blankRows(int first, int last);
  void notifyChanged();

  void markChanged(int row, int first, int last) { changed_[row - 1].add(first, last); }

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  Changes changed_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool streaming_ = true;
  ScreenObserver* observer_ = nullptr;
  std::function<void()> bellHandler_;
};

}  // namespace fixlog
