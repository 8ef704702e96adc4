#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/interrupts.h"
#include "platform/key_source.h"
#include "platform/screen.h"
#include "platform/tones.h"

namespace fixlog {

// What follows a printed item: nothing (";"), the next print zone (","), or
// the end of the statement (a new line).
enum class PrintEnd { semicolon, comma, newLine };

// The operator's console: the screen model with its print rules, the keyboard
// question, the key poll and the bell.
class Console {
 public:
  Console(KeySource& keys, ToneScheduler& tones, Interrupts& interrupts);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Row 1..25, column 1..80; an omitted one is kept. Else "Illegal function call".
  void locate(std::optional<int> row, std::optional<int> column);
  // Foreground 0..31, background 0..15; an omitted one is kept.
  void setColor(std::optional<int> foreground, std::optional<int> background);
  void clearScreen();
  void print(std::string_view text, PrintEnd end = PrintEnd::newLine);
  // A number prints as its number-to-text form and one blank.
  void printNumber(float value, PrintEnd end = PrintEnd::newLine);
  void tabTo(int n);
  void spaceOut(int n);

  // The keyboard question with an empty prompt. Text answers follow the item
  // rules; "Redo from start" asks again. May throw ProgramEnd.
  std::string askText();
  double askNumber();

  // The non-blocking key read.
  std::string pollKey();
  // Waits until no tone sounds, then rings the console bell.
  void bell();
  // After a break request: "Hit any key to return to system", wait for a key.
  void exitPrompt();

 private:
  KeySource& keys_;
  ToneScheduler& tones_;
  Interrupts& interrupts_;
  Screen screen_;
};

}  // namespace fixlog
