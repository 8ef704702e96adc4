#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace fixlog {
namespace {

// PC colour numbers put red and blue the other way round from ANSI.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kAutowrapOff = "\x1b[?7l";
constexpr const char* kAutowrapOn = "\x1b[?7h";
constexpr const char* kResetColours = "\x1b[0m";

}  // namespace

Renderer::Renderer(bool utf8, bool colours) : utf8_(utf8), colours_(colours) {}

void Renderer::setSize(int rows, int columns) {
  terminalRows_ = rows;
  terminalColumns_ = columns;
}

int Renderer::visibleRows() const {
  return terminalRows_ > 0 ? std::min(terminalRows_, Screen::kRows) : Screen::kRows;
}

int Renderer::visibleColumns() const {
  return terminalColumns_ > 0 ? std::min(terminalColumns_, Screen::kColumns) : Screen::kColumns;
}

Renderer::Attributes Renderer::attributesOf(const Cell& cell) const {
  const bool blink = (cell.foreground & 16) != 0;
  if (!colours_) return {39, cell.background % 8 != 0 ? 7 : 27, blink};
  int base = cell.foreground & 15;
  int foreground = (base < 8 ? 30 : 90) + kPcToAnsi[base & 7];
  int background = 40 + kPcToAnsi[cell.background % 8];
  return {foreground, background, (cell.foreground & 16) != 0};
}

void Renderer::setAttributes(const Attributes& wanted, std::string& out) {
  if (sent_ == wanted) return;
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  if (!sent_) {
    // The terminal's state is unknown: start from its defaults.
    add(0);
    if (wanted.blink) add(5);
    add(wanted.foreground);
    add(wanted.background);
  } else {
    if (wanted.blink != sent_->blink) add(wanted.blink ? 5 : 25);
    if (wanted.foreground != sent_->foreground) add(wanted.foreground);
    if (wanted.background != sent_->background) add(wanted.background);
  }
  out += "\x1b[" + codes + "m";
  sent_ = wanted;
}

void Renderer::putGlyph(uint8_t code, std::string& out) {
  if (utf8_) {
    out += cp437::utf8(code);
  } else {
    out += cp437::ascii(code);
  }
}

void Renderer::moveTo(int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorRow_ == row && cursorColumn_ > 0) {
    int ahead = column - cursorColumn_;
    if (column == 1) {
      out += '\r';
    } else if (ahead == 1) {
      out += "\x1b[C";
    } else if (ahead > 1) {
      out += "\x1b[" + std::to_string(ahead) + "C";
    } else {
      out += "\x1b[" + std::to_string(column) + "G";
    }
  } else if (cursorColumn_ == column && cursorRow_ > 0) {
    int down = row - cursorRow_;
    out += "\x1b[" + (down == 1 || down == -1 ? "" : std::to_string(down > 0 ? down : -down)) +
           (down > 0 ? "B" : "A");
  } else if (row == 1 && column == 1) {
    out += "\x1b[H";
  } else if (column == 1) {
    out += "\x1b[" + std::to_string(row) + "H";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

bool Renderer::fillGap(int row, int column, std::string& out) {
  if (cursorRow_ != row || cursorColumn_ <= 0 || column <= cursorColumn_ || !sent_) return false;
  const int gap = column - cursorColumn_;
  const size_t moveCost = gap == 1 ? 3 : 3 + std::to_string(gap).size();
  std::string glyphs;
  for (int c = cursorColumn_; c < column; ++c) {
    const Cell& shown = drawn_->at(row, c);
    if (!(attributesOf(shown) == *sent_)) return false;
    putGlyph(shown.code, glyphs);
    if (glyphs.size() >= moveCost) return false;
  }
  out += glyphs;
  cursorColumn_ = column;
  return true;
}

void Renderer::putCell(int row, int column, const Cell& cell, std::string& out) {
  moveTo(row, column, out);
  setAttributes(attributesOf(cell), out);
  putGlyph(cell.code, out);
  int lastColumn = terminalColumns_ > 0 ? terminalColumns_ : Screen::kColumns;
  if (column >= lastColumn) {
    // At the right margin terminals disagree on where the cursor stays.
    cursorRow_ = cursorColumn_ = 0;
  } else {
    cursorColumn_ = column + 1;
  }
}

void Renderer::showCursor(const Frame& frame, std::string& out) {
  int row = std::clamp(frame.row, 1, visibleRows());
  int column = std::clamp(frame.column, 1, visibleColumns());
  moveTo(row, column, out);
}

std::string Renderer::streamCharacter(const Cell& cell) {
  std::string out;
  setAttributes(attributesOf(cell), out);
  putGlyph(cell.code, out);
  return out;
}

std::string Renderer::streamNewLine() {
  return "\r\n";
}

std::string Renderer::draw(const Frame& frame) {
  std::string out;
  bool hidden = false;
  if (!drawn_ || repaint_) {
    if (!drawn_) {
      drawn_ = frame;
    } else {
      for (int r = 1; r <= Screen::kRows; ++r) {
        const ChangedColumns& columns = frame.changed[r - 1];
        for (int c = columns.first; c <= columns.last; ++c) drawn_->at(r, c) = frame.at(r, c);
      }
    }
    // Reset the colours first so that the clear leaves whatever lies outside
    // the 80x25 area in the terminal's own colours.
    out += kHideCursor;
    out += kResetColours;
    out += kAutowrapOff;
    out += "\x1b[H\x1b[2J";
    hidden = true;
    sent_.reset();
    cursorRow_ = cursorColumn_ = 1;
    for (int r = 1; r <= visibleRows(); ++r) {
      for (int c = 1; c <= visibleColumns(); ++c) putCell(r, c, drawn_->at(r, c), out);
    }
  } else {
    // Only the cells the frame says changed; of those, the ones that differ
    // from what is shown (the clock prints the same hour every second).
    const int rows = visibleRows();
    const int columns = visibleColumns();
    for (int r = 1; r <= Screen::kRows; ++r) {
      const ChangedColumns& changed = frame.changed[r - 1];
      for (int c = changed.first; c <= changed.last; ++c) {
        const Cell& cell = frame.at(r, c);
        Cell& shown = drawn_->at(r, c);
        if (cell == shown) continue;
        shown = cell;
        if (r > rows || c > columns) continue;  // kept for a larger terminal
        // A few unchanged cells are cheaper sent again than stepped over. The
        // cursor stays visible: a handful of cells does not flicker.
        fillGap(r, c, out);
        putCell(r, c, cell, out);
      }
    }
  }
  drawn_->row = frame.row;
  drawn_->column = frame.column;
  showCursor(*drawn_, out);
  if (hidden) out += kShowCursor;
  repaint_ = false;
  return out;
}

std::string Renderer::redraw() {
  if (!drawn_) return "";
  Frame same = *drawn_;
  same.forgetChanges();
  repaint_ = true;
  return draw(same);
}

std::string Renderer::finish() {
  std::string out;
  if (drawn_) {
    // The shell goes on below the last row drawn, never over the status
    // screen; below the terminal's last row the terminal scrolls one line.
    const int below = lastRowInUse(*drawn_) + 1;
    out += kResetColours;
    sent_.reset();
    if (below <= visibleRows()) {
      moveTo(below, 1, out);
    } else {
      moveTo(visibleRows(), 1, out);
      out += "\r\n";
    }
    out += kAutowrapOn;
    out += kShowCursor;
  } else if (sent_) {
    out += kResetColours;
  }
  sent_.reset();
  return out;
}

}  // namespace fixlog
