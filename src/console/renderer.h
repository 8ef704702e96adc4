#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/screen.h"

namespace fixlog {

// One picture of the screen model: its cells and its cursor (1-based; the
// column may be 81 after a character in column 80), and which cells changed
// since the picture before it. Only the changed cells are looked at when a
// frame is drawn over an earlier one; a frame made from nothing has every
// cell to draw.
struct Frame {
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells{};
  int row = 1;
  int column = 1;
  Screen::Changes changed = everything();

  Cell& at(int r, int c) { return cells[r - 1][c - 1]; }
  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
  bool operator==(const Frame&) const = default;

  static Screen::Changes everything() {
    Screen::Changes all;
    for (ChangedColumns& columns : all) columns = {1, Screen::kColumns};
    return all;
  }
  bool cellsChanged() const {
    for (const ChangedColumns& columns : changed) {
      if (!columns.empty()) return true;
    }
    return false;
  }
  void forgetChanges() { changed = Screen::Changes{}; }
};

// The last row (1..25) that shows anything: a character other than a blank,
// or a blank on a coloured background; 0 when all are empty.
inline int lastRowInUse(const Frame& frame) {
  for (int r = Screen::kRows; r >= 1; --r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      if (showsSomething(frame.at(r, c))) return r;
    }
  }
  return 0;
}

// Adds to `frame` the cells the screen changed since it last gave them, and
// its cursor; the screen then starts counting afresh.
inline void takeScreenChanges(Screen& screen, Frame& frame) {
  const Screen::Changes& changes = screen.changes();
  for (int r = 1; r <= Screen::kRows; ++r) {
    const ChangedColumns& columns = changes[r - 1];
    if (columns.empty()) continue;
    // The frame's marks may now span cells between two changes: those are
    // copied too, so every marked cell holds what the screen shows.
    ChangedColumns& marked = frame.changed[r - 1];
    marked.add(columns.first, columns.last);
    for (int c = marked.first; c <= marked.last; ++c) frame.at(r, c) = screen.cell(r, c);
  }
  frame.row = screen.row();
  frame.column = screen.column();
  screen.takeChanges();
}

// Turns what the screen model does into terminal bytes (ECMA-48 sequences).
// Until the first frame the output is a stream below whatever the terminal
// shows; from the first frame on the renderer owns the terminal's top-left
// 80x25 area and sends only what changed. Only glyphs of cells ever reach
// the terminal: no code of a cell is sent as a control byte.
class Renderer {
 public:
  // `utf8`: glyphs as UTF-8; otherwise as one-byte ASCII stand-ins.
  // Without `colours` (NO_COLOR) no colour is sent: a cell on a coloured
  // background (the answer and tag fields, the warnings) shows in reverse
  // video, blinking stays.
  explicit Renderer(bool utf8, bool colours = true);

  // The terminal's size; what lies beyond it is not drawn. Zero or less means
  // unknown (taken as 25 rows of 80).
  void setSize(int rows, int columns);
  bool ownsScreen() const { return drawn_.has_value(); }

  // Streaming output before the first frame ("\r\n" for a new line).
  std::string streamCharacter(const Cell& cell);
  std::string streamNewLine();
  // The console bell, in order with the rest of the output.
  std::string bell() { return "\a"; }

  // The first frame clears the terminal and draws everything; later frames
  // send those of their changed cells that differ from what the terminal
  // shows, and put the terminal's cursor on the model's.
  std::string draw(const Frame& frame);
  // Makes the next draw repaint everything (the terminal was resized or
  // its contents are in doubt).
  void redrawAll() { repaint_ = true; }
  // Repaints what was last drawn; nothing before the first frame.
  std::string redraw();

  // Leaves the terminal as a shell expects it: the cursor at column 1 of the
  // row below the last row in use (the terminal scrolls a line when that is
  // its last row), colours reset, autowrap on and the cursor visible.
  std::string finish();

 private:
  struct Attributes {
    int foreground;  // ANSI SGR code, 30..37 or 90..97; 39 without colours
    int background;  // 40..47; without colours 7 (reverse) or 27 (not)
    bool blink;
    bool operator==(const Attributes&) const = default;
  };
  Attributes attributesOf(const Cell& cell) const;
  void setAttributes(const Attributes& wanted, std::string& out);
  void putGlyph(uint8_t code, std::string& out);
  void moveTo(int row, int column, std::string& out);
  // Sends the shown cells from the cursor up to `column` of its row when that
  // is shorter than a cursor move; false when it is not.
  bool fillGap(int row, int column, std::string& out);
  void putCell(int row, int column, const Cell& cell, std::string& out);
  void showCursor(const Frame& frame, std::string& out);
  int visibleRows() const;
  int visibleColumns() const;

  bool utf8_;
  bool colours_;
  int terminalRows_ = 0;
  int terminalColumns_ = 0;
  std::optional<Attributes> sent_;  // what the terminal uses now, when known
  // What the terminal shows, once the renderer owns it (its changes unused).
  std::optional<Frame> drawn_;
  bool repaint_ = false;
  // The terminal's cursor, 1-based, when known.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace fixlog
