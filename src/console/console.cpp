#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "console/line_editor.h"
#include "platform/number_format.h"
#include "state/operation_error.h"

namespace fixlog {

namespace {

constexpr int kWindowRows = 24;

// Shows an answer being typed, from where the question started. The answer
// is redrawn in place after every key; a long one runs on into the next rows,
// scrolling the text window when it would pass row 24. An answer started on
// row 25 stays on that row, cut at column 80.
class AnswerEcho {
 public:
  explicit AnswerEcho(Screen& screen)
      : screen_(screen), row_(screen.row()), column_(screen.column()) {}

  void show(const std::string& text, int cursor) {
    int length = static_cast<int>(text.size());
    makeRoom(std::max(length - 1, 0));
    for (int i = 0; i < std::max(length, shown_); ++i) {
      auto [row, column] = place(i);
      if (row > Screen::kRows) break;
      screen_.putCell(row, column, i < length ? static_cast<uint8_t>(text[i]) : ' ');
    }
    shown_ = length;
    moveCursor(cursor, length);
  }

  // The cursor after the answer's last character (column 81 after column 80).
  void leaveAtEnd(const std::string& text) {
    int length = static_cast<int>(text.size());
    moveCursor(length, length);
  }

 private:
  std::pair<int, int> place(int index) const {
    int offset = column_ - 1 + index;
    return {row_ + offset / Screen::kColumns, offset % Screen::kColumns + 1};
  }

  void makeRoom(int lastIndex) {
    if (row_ > kWindowRows) return;
    while (place(lastIndex).first > kWindowRows) {
      screen_.scrollWindow();
      --row_;
    }
  }

  void moveCursor(int cursor, int length) {
    auto [row, column] = place(cursor);
    if (cursor == length && cursor > 0) {
      std::tie(row, column) = place(cursor - 1);
      ++column;
    }
    if (row > Screen::kRows) std::tie(row, column) = std::pair{Screen::kRows, Screen::kColumns + 1};
    screen_.moveTo(row, column);
  }

  Screen& screen_;
  int row_;
  int column_;
  int shown_ = 0;  // characters of the answer now on the screen
};

}  // namespace

Console::Console(KeySource& keys, ToneScheduler& tones, Interrupts& interrupts)
    : keys_(keys), tones_(tones), interrupts_(interrupts) {
  screen_.setBellHandler([this] { tones_.waitUntilQuiet(); });
}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  if ((row && (*row < 1 || *row > Screen::kRows)) ||
      (column && (*column < 1 || *column > Screen::kColumns))) {
    throw OperationError(failure::kIllegalFunctionCall);
  }
  screen_.moveTo(row.value_or(screen_.row()), column.value_or(screen_.column()));
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background) {
  if ((foreground && (*foreground < 0 || *foreground > 31)) ||
      (background && (*background < 0 || *background > 15))) {
    throw OperationError(failure::kIllegalFunctionCall);
  }
  screen_.setColors(foreground.value_or(screen_.foreground()),
                    background.value_or(screen_.background()));
}

void Console::place(const ScreenPlace& place) {
  locate(place.row, place.column);
  setColor(place.foreground, place.background);
}

void Console::clearScreen() {
  screen_.clear();
}

void Console::print(std::string_view text, PrintEnd end) {
  screen_.printItem(text);
  endItem(end);
}

void Console::printGlyphs(std::string_view text, PrintEnd end) {
  screen_.printGlyphs(text);
  endItem(end);
}

void Console::endItem(PrintEnd end) {
  switch (end) {
    case PrintEnd::semicolon:
      break;
    case PrintEnd::comma:
      screen_.zoneAdvance();
      break;
    case PrintEnd::newLine:
      screen_.newLine();
      break;
  }
}

void Console::printNumber(float value, PrintEnd end) {
  print(numberText(value) + " ", end);
}

void Console::tabTo(int n) {
  screen_.tabTo(n);
}

void Console::spaceOut(int n) {
  screen_.spaceOut(n);
}

std::string Console::askText() {
  for (;;) {
    std::optional<std::string> item = textAnswerItem(readAnswer());
    if (item) return *item;
    redoFromStart();
  }
}

float Console::askSingle(float shownFactor) {
  return toSingle(askNumberWithin([shownFactor](double value) {
    float single = toSingle(value);
    return std::isfinite(single) && std::isfinite(single * shownFactor);
  }));
}

double Console::askNumberWithin(const std::function<bool(double)>& fits) {
  for (;;) {
    std::string answer = readAnswer();
    if (isSingleNumber(answer)) {
      try {
        double value = parseNumber(answer);
        if (fits(value)) return value;
        print(failure::kOverflow);
      } catch (const OperationError& error) {
        print(error.message());
      }
    }
    redoFromStart();
  }
}

void Console::breakNotice() {
  if (breakShown_) return;
  breakShown_ = true;
  print("*Break*", PrintEnd::semicolon);
}

void Console::breakNoticeBelowScreen() {
  if (breakShown_) return;
  // Once the screen is drawn (no longer a stream) the cursor may stand
  // anywhere on it, after the clock on row 1 for one; with rows in use below
  // it the notice and the exit prompt would cover them.
  if (!screen_.streaming() && screen_.lastRowInUse() > screen_.row()) {
    screen_.setColors(7, 0);
    screen_.moveTo(std::min(screen_.lastRowInUse() + 1, Screen::kRows), 1);
  }
  breakNotice();
}

std::string Console::pollKey() {
  return keys_.pollKey();
}

bool Console::keyWaiting() {
  return keys_.keyWaiting();
}

std::string Console::waitKeyFor(int64_t micros) {
  return keys_.waitKeyFor(micros);
}

void Console::bell() {
  screen_.ringBell();
}

void Console::exitPrompt() {
  interrupts_.clearBreak();
  newLineKeepingTheScreen();
  print("Hit any key to return to system", PrintEnd::semicolon);
  // Keys typed before the prompt appeared (the break itself, a repeat) must
  // not answer it.
  while (!keys_.pollKey().empty()) {
  }
  try {
    keys_.waitKey();
  } catch (const ProgramEnd&) {
    // No more keys will come, or the program is being stopped: end anyway.
  }
  newLineKeepingTheScreen();
}

void Console::newLineKeepingTheScreen() {
  // At the foot of the text window a new line would scroll a drawn screen up;
  // row 25, which never scrolls, takes the line instead.
  if (!screen_.streaming() && screen_.row() == Screen::kRows - 1) {
    screen_.moveTo(Screen::kRows, 1);
  } else {
    screen_.newLine();
  }
}

std::string Console::showGivenAnswer(std::string_view typed) {
  if (screen_.column() > Screen::kColumns) screen_.newLine();
  AnswerEcho echo(screen_);
  const std::string text(typed);
  echo.show(text, static_cast<int>(text.size()));
  echo.leaveAtEnd(text);
  screen_.newLine();
  return text;
}

std::string Console::readAnswer() {
  if (screen_.column() > Screen::kColumns) screen_.newLine();
  AnswerEcho echo(screen_);
  LineEditor editor(screen_.column());
  try {
    for (;;) {
      switch (editor.apply(keys_.waitKey())) {
        case LineEditor::Outcome::applied:
          echo.show(editor.text(), editor.cursor());
          break;
        case LineEditor::Outcome::refused:
          // A Tab stopped by the length limit has typed some blanks first.
          echo.show(editor.text(), editor.cursor());
          bell();
          break;
        case LineEditor::Outcome::finished:
          echo.leaveAtEnd(editor.text());
          screen_.newLine();
          return editor.text();
        case LineEditor::Outcome::breakRequest:
          throw ProgramEnd{ProgramEnd::Kind::breakRequest};
      }
    }
  } catch (const ProgramEnd& end) {
    echo.leaveAtEnd(editor.text());
    if (end.kind == ProgramEnd::Kind::breakRequest) breakNotice();
    throw;
  }
}

// Enter has already put the cursor at the start of the row below the answer,
// which is where the notice goes: no empty row is left between them.
void Console::redoFromStart() {
  if (screen_.column() != 1) screen_.newLine();
  print("Redo from start");
}

}  // namespace fixlog
