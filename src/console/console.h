#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/screen.h"
#include "platform/interrupts.h"
#include "platform/tones.h"
#include "state/screen_layout.h"

namespace fixlog {

// What follows a printed item: nothing (";"), the next print zone (","), or
// the end of the statement (a new line).
enum class PrintEnd { semicolon, comma, newLine };

// The operator's console: the screen model with its print rules, the keyboard
// question, the key poll and the bell.
class Console {
 public:
  Console(KeySource& keys, ToneScheduler& tones, Interrupts& interrupts);
  Console(const Console&) = delete;  // the screen's bell handler refers to this one
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Row 1..25, column 1..80; an omitted one is kept. Else "Illegal function call".
  void locate(std::optional<int> row, std::optional<int> column);
  // Foreground 0..31, background 0..15; an omitted one is kept.
  void setColor(std::optional<int> foreground, std::optional<int> background);
  // Both for a place of the screen layout: the cursor to its first cell and
  // its colours in force (an empty one keeps the colour in force).
  void place(const ScreenPlace& place);
  void clearScreen();
  void print(std::string_view text, PrintEnd end = PrintEnd::newLine);
  // Prints text that comes from the receiver: codes below 32 show as their
  // glyphs instead of acting as print rules.
  void printGlyphs(std::string_view text, PrintEnd end = PrintEnd::newLine);
  // A number prints as its number-to-text form and one blank.
  void printNumber(float value, PrintEnd end = PrintEnd::newLine);
  void tabTo(int n);
  void spaceOut(int n);

  // The keyboard question with an empty prompt: the answer is echoed from the
  // cursor in the current colours and, after Enter, the cursor stands in
  // column 1 of the next row. Text answers follow the item rules; a refused
  // answer prints "Redo from start" on the row below it and is asked again
  // on the row after that.
  //
  // Ctrl+C, and any break request that arrives while the question waits,
  // moves the cursor to the end of the answer, prints "*Break*" there (see
  // breakNotice) and throws ProgramEnd{breakRequest}. The end of keyboard
  // input throws ProgramEnd{inputEnded}. Before the first clear the echo
  // reaches the model only, not the stream.
  std::string askText();
  // A number answer kept in a single-precision variable: one whose value,
  // times `shownFactor` (a caller that shows a multiple of it), would not fit
  // in single precision is refused like one beyond double, with "Overflow".
  float askSingle(float shownFactor = 1);

  // An answer given beforehand, shown where a typed one would be echoed and
  // ended as Enter ends it; returns it for the caller's item rules.
  std::string showGivenAnswer(std::string_view typed);

  // Prints "*Break*" at the cursor, without a line end, once in a run: the
  // handler of a break request calls it whatever the break interrupted, and
  // a question that was interrupted has printed it already.
  void breakNotice();
  // The same at the end of a run, written below what the screen shows, never
  // over it: when rows below the cursor are in use, at column 1 of the row
  // under the last of them, in plain colours. Nothing when a question has
  // shown it already.
  void breakNoticeBelowScreen();

  // The non-blocking key read.
  std::string pollKey();
  // Whether a key waits to be read.
  bool keyWaiting();
  // A key read that waits at most about `micros` for a key (the empty text
  // when none came); a break or stop ends it at once.
  std::string waitKeyFor(int64_t micros);
  // Waits until no tone sounds, then rings the console bell.
  void bell();
  // After a break request: "Hit any key to return to system", wait for a key.
  // Clears the pending break first, so that the wait can take place; the end
  // of input or a stop request ends the wait.
  void exitPrompt();

 private:
  // A new line for the end of a run: never scrolls a drawn screen.
  void newLineKeepingTheScreen();
  // One answer as typed, before the item rules.
  std::string readAnswer();
  void redoFromStart();
  // What follows a printed item.
  void endItem(PrintEnd end);
  // A number answer, asked again until it is one number that `fits`.
  double askNumberWithin(const std::function<bool(double)>& fits);

  KeySource& keys_;
  ToneScheduler& tones_;
  Interrupts& interrupts_;
  Screen screen_;
  bool breakShown_ = false;
};

}  // namespace fixlog
