#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fixlog {

// The editing of one typed answer, apart from the screen: the keys change the
// answer text, a cursor inside it and the insert mode. The console echoes the
// result after every key.
class LineEditor {
 public:
  static constexpr int kMaxLength = 255;

  enum class Outcome {
    applied,       // the key changed something (or nothing needed changing)
    refused,       // the key could not be applied: ring the bell
    finished,      // Enter: the answer is complete
    breakRequest,  // Ctrl+C
  };

  // `startColumn` is the screen column (1..80) of the answer's first
  // character; Tab stops are counted on the screen, not in the answer.
  explicit LineEditor(int startColumn);

  // Applies one key text (as from KeySource). Keys that are neither
  // characters nor editing keys are refused, so only codes 32..255 ever
  // enter the answer.
  Outcome apply(std::string_view key);

  const std::string& text() const { return text_; }
  int cursor() const { return cursor_; }  // 0..text().size()
  bool insertMode() const { return insertMode_; }

 private:
  Outcome type(char code);
  Outcome tab();
  Outcome extendedKey(int scanCode);

  int startColumn_;
  std::string text_;
  int cursor_ = 0;
  bool insertMode_ = false;
};

// The item rules of a typed answer. A text answer gives its item, or nothing
// when the answer must be typed again (a second item, or anything but blanks
// after a quoted item).
std::optional<std::string> textAnswerItem(std::string_view answer);

// True when a number answer holds one number and nothing after it but
// blanks; the value itself comes from parseNumber.
bool isSingleNumber(std::string_view answer);

}  // namespace fixlog
