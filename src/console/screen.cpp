/*
 * Keeps a grid of coloured cells with a cursor and turns printed bytes into cell writes, cursor
 * moves and scrolling. The printing calls end in writeCell and startNewLine, which wrap and scroll
 * as needed and widen the span of changed columns kept for each row. While streaming, those two
 * report each character and new line to the observer at once. After clear() or code 12 the
 * observer gets changed() instead, normally once at the end of a public call, and the marks gather
 * until takeChanges() empties them. Row and column arguments are used as indexes unchecked, so
 * callers must keep them in range.
 */
#include "console/screen.h"

#include <algorithm>

namespace fixlog {

namespace {

constexpr int kWindowRows = 24;  // rows 1..24 scroll; row 25 stays put
constexpr int kLongestFittingText = 255;

// The print zones start at columns 1, 15, 29, 43, 57 and 71.
constexpr int kZoneWidth = 14;

// The % operator keeps the sign of the dividend, so -1 % 80 is -1; adding the divisor gives 79, a
// usable column offset.
int floorMod(int value, int divisor) {
  int rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

}  // namespace

Screen::Screen() {
  for (ChangedColumns& row : changed_) row = {1, kColumns};
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[row - 1][column - 1];
}

std::string Screen::rowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (const Cell& c : cells_[row - 1]) text.push_back(static_cast<char>(c.code));
  return text;
}

int Screen::lastRowInUse() const {
  for (int r = kRows; r >= 1; --r) {
    for (const Cell& c : cells_[r - 1]) {
      if (showsSomething(c)) return r;
    }
  }
  return 0;
}

void Screen::moveTo(int row, int column) {
  row_ = row;
  column_ = column;
  notifyChanged();
}

void Screen::setColors(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void Screen::clear() {
  blankRows(1, kRows);
  row_ = 1;
  column_ = 1;
  streaming_ = false;
  notifyChanged();
}

// At column 72 nine columns are left, so an item of 10 starts a new line. At column 1 a new line
// would gain nothing; a longer item simply wraps in writeCell.
void Screen::fitItem(size_t length) {
  if (column_ == 1) return;
  bool fits = length <= static_cast<size_t>(kLongestFittingText) &&
              length <= static_cast<size_t>(kColumns + 1 - column_);
  if (!fits) startNewLine();
}

void Screen::printItem(std::string_view text, bool checkFit) {
  if (checkFit) fitItem(text.size());
  for (char c : text) putCode(static_cast<uint8_t>(c));
  notifyChanged();
}

void Screen::printGlyphs(std::string_view text) {
  fitItem(text.size());
  for (char c : text) writeCell(static_cast<uint8_t>(c));
  notifyChanged();
}

void Screen::zoneAdvance() {
  int nextZone = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  int spaces = nextZone - column_;
  // The next zone must have its full 14 columns. From column 50, 7 blanks lead to 57; from 60 the
  // next zone is 71, but 21 columns are left and 25 are needed, so a new line starts.
  if (kColumns + 1 - column_ >= spaces + kZoneWidth) {
    for (int i = 0; i < spaces; ++i) writeCell(' ');
  } else if (column_ != 1) {
    startNewLine();
  }
  notifyChanged();
}

void Screen::newLine() {
  startNewLine();
  notifyChanged();
}

void Screen::tabTo(int n) {
  // Wraps n into 1..80: 81 gives column 1 and 0 gives column 80.
  int target = floorMod(n - 1, kColumns) + 1;
  if (column_ > target) startNewLine();
  while (column_ < target) writeCell(' ');
  notifyChanged();
}

void Screen::spaceOut(int n) {
  for (int i = floorMod(n, kColumns); i > 0; --i) writeCell(' ');
  notifyChanged();
}

void Screen::putCell(int row, int column, uint8_t code) {
  cells_[row - 1][column - 1] =
      Cell{code, static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  markChanged(row, column, column);
}

void Screen::scrollWindow() {
  for (int r = 0; r + 1 < kWindowRows; ++r) cells_[r] = cells_[r + 1];
  for (int r = 1; r < kWindowRows; ++r) markChanged(r, 1, kColumns);
  blankRows(kWindowRows, kWindowRows);
}

void Screen::ringBell() {
  // Whatever was printed before the bell is shown before it sounds.
  notifyChanged();
  if (bellHandler_) bellHandler_();
  if (observer_) observer_->bell();
}

void Screen::putCode(uint8_t code) {
  if (code >= 32) {
    writeCell(code);
    return;
  }
  switch (code) {
    case 7:
      ringBell();
      break;
    case 9:
      // Writes at least one blank, so a tab at column 9 goes on to column 17.
      do {
        writeCell(' ');
      } while ((column_ - 1) % 8 != 0);
      break;
    case 10:
    case 13:
      startNewLine();
      break;
    case 11:
      row_ = 1;
      column_ = 1;
      break;
    case 12:
      // Row 25 keeps its contents here, unlike in clear().
      blankRows(1, kWindowRows);
      row_ = 1;
      column_ = 1;
      streaming_ = false;  // the window is drawn from the model from now on
      break;
    case 28:  // right; column 81 counts as the column 80 it is shown in
      column_ = std::min(column_ + 1, kColumns);
      break;
    case 29:  // left
      column_ = std::max(std::min(column_, kColumns) - 1, 1);
      break;
    case 30:  // up
      if (row_ > 1) --row_;
      break;
    case 31:  // down, inside the text window (row 25 stays on row 25)
      if (row_ < kWindowRows) ++row_;
      break;
    default:
      writeCell(code);  // shown as its glyph
      break;
  }
}

void Screen::writeCell(uint8_t code) {
  // The wrap waits for the next character: filling column 80 leaves the cursor at 81, so a full
  // row 24 does not scroll by itself.
  if (column_ > kColumns) startNewLine();
  Cell& c = cells_[row_ - 1][column_ - 1];
  c = Cell{code, static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  markChanged(row_, column_, column_);
  if (streaming_ && observer_) observer_->streamCharacter(c);
  ++column_;
}

void Screen::startNewLine() {
  column_ = 1;
  if (row_ < kWindowRows) {
    ++row_;
  } else if (row_ == kWindowRows) {
    scrollWindow();
  }
  if (streaming_ && observer_) observer_->streamNewLine();
}

void Screen::blankRows(int first, int last) {
  Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  for (int r = first; r <= last; ++r) {
    cells_[r - 1].fill(blank);
    markChanged(r, 1, kColumns);
  }
}

void Screen::notifyChanged() {
  // Streamed output has already been reported piece by piece, so changed() is held back until
  // streaming ends.
  if (!streaming_ && observer_) observer_->changed();
}

}  // namespace fixlog
