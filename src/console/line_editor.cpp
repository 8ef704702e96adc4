/*
 * Edits one typed answer in memory and judges the finished text. Each key text goes through
 * apply(), which sorts it into an editing action, an extended key or a character to store; the
 * text, the cursor and the insert mode change only there and in the helpers it calls. The cursor
 * stays between 0 and the text's length, which the erase and insert calls rely on. The two free
 * functions at the end share no state with the editor.
 */
#include "console/line_editor.h"

#include "console/keys.h"

namespace fixlog {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

LineEditor::LineEditor(int startColumn) : startColumn_(startColumn) {}

LineEditor::Outcome LineEditor::apply(std::string_view key) {
  // The cast keeps scan codes above 127, such as 133 for F11, from turning negative where char is
  // signed.
  if (key.size() == 2 && key[0] == '\0') return extendedKey(static_cast<uint8_t>(key[1]));
  if (key.size() != 1) return Outcome::refused;

  char code = key[0];
  switch (code) {
    case keys::kEnter:
      return Outcome::finished;
    case keys::kCtrlC:
      return Outcome::breakRequest;
    case keys::kBackspace:
      if (cursor_ == 0) return Outcome::refused;
      // The cursor steps back first, so it names the character to erase: with "abc" and cursor 2,
      // index 1 goes and "ac" is left with cursor 1.
      text_.erase(--cursor_, 1);
      return Outcome::applied;
    case keys::kTab:
      return tab();
    case keys::kCtrlR:
      insertMode_ = !insertMode_;
      return Outcome::applied;
    case keys::kEscape:
      text_.clear();
      cursor_ = 0;
      return Outcome::applied;
    default:
      break;
  }
  // The remaining control codes have no meaning here; letting them into the
  // answer would show them as glyphs the operator did not mean to type.
  if (static_cast<uint8_t>(code) < 32) return Outcome::refused;
  return type(code);
}

// Only growth is held to kMaxLength; overtyping works in a full answer. At the end of the text
// there is nothing to replace, so both modes insert.
LineEditor::Outcome LineEditor::type(char code) {
  bool replaces = !insertMode_ && cursor_ < static_cast<int>(text_.size());
  if (replaces) {
    text_[cursor_++] = code;
    return Outcome::applied;
  }
  if (static_cast<int>(text_.size()) >= kMaxLength) return Outcome::refused;
  text_.insert(text_.begin() + cursor_++, code);
  return Outcome::applied;
}

LineEditor::Outcome LineEditor::tab() {
  // Columns wrap at 80. With start column 75 and cursor 2 the column is 77, and 8 - 76 % 8 gives 4
  // spaces.
  int column = (startColumn_ - 1 + cursor_) % 80 + 1;
  int spaces = 8 - (column - 1) % 8;
  for (int i = 0; i < spaces; ++i) {
    // Spaces typed before the refusal stay in the answer.
    if (type(' ') == Outcome::refused) return Outcome::refused;
  }
  return Outcome::applied;
}

LineEditor::Outcome LineEditor::extendedKey(int scanCode) {
  int length = static_cast<int>(text_.size());
  switch (scanCode) {
    case keys::kScanLeft:
      if (cursor_ == 0) return Outcome::refused;
      --cursor_;
      return Outcome::applied;
    case keys::kScanRight:
      if (cursor_ < length) {
        ++cursor_;
        return Outcome::applied;
      }
      if (length >= kMaxLength) return Outcome::refused;
      text_.push_back(' ');
      ++cursor_;
      return Outcome::applied;
    case keys::kScanHome:
      cursor_ = 0;
      return Outcome::applied;
    case keys::kScanEnd:
      cursor_ = length;
      return Outcome::applied;
    case keys::kScanInsert:
      insertMode_ = !insertMode_;
      return Outcome::applied;
    case keys::kScanDelete:
      if (cursor_ == length) return Outcome::refused;
      text_.erase(cursor_, 1);
      return Outcome::applied;
    case keys::kScanCtrlEnd:
      text_.erase(cursor_);
      return Outcome::applied;
    default:
      return Outcome::refused;
  }
}

std::optional<std::string> textAnswerItem(std::string_view answer) {
  size_t start = 0;
  while (start < answer.size() && isBlank(answer[start])) ++start;
  answer.remove_prefix(start);

  // A quote counts only as the first character after the blanks; in a"b it is ordinary text.
  if (!answer.empty() && answer[0] == '"') {
    size_t close = answer.find('"', 1);
    if (close == std::string_view::npos) return std::string(answer.substr(1));
    for (char c : answer.substr(close + 1)) {
      if (!isBlank(c)) return std::nullopt;
    }
    return std::string(answer.substr(1, close - 1));
  }

  // Unquoted, a comma starts a second item, which a one-item question refuses.
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  size_t end = answer.size();
  while (end > 0 && answer[end - 1] == ' ') --end;
  return std::string(answer.substr(0, end));
}

bool isSingleNumber(std::string_view answer) {
  // Blanks may stand anywhere, inside the number too, as the conversion
  // itself ignores them.
  std::string packed;
  for (char c : answer) {
    if (!isBlank(c) && c != '\r' && c != '\n') packed.push_back(c);
  }
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < packed.size() && isDigit(packed[i])) ++i;
    return i - from;
  };
  if (i < packed.size() && (packed[i] == '+' || packed[i] == '-')) ++i;
  size_t mantissaDigits = digits();
  if (i < packed.size() && packed[i] == '.') {
    ++i;
    mantissaDigits += digits();
  }
  // An exponent needs a mantissa digit before it, so "E5" stops at the E and fails. Its own digits
  // aren't counted, so "1E" passes.
  if (mantissaDigits > 0 && i < packed.size()) {
    char c = packed[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < packed.size() && (packed[i] == '+' || packed[i] == '-')) ++i;
      digits();
    }
  }
  // Success means that everything was consumed, so an empty answer and a lone sign pass too.
  return i == packed.size();
}

}  // namespace fixlog
