/*
 * Turns answers supplied before start-up into the text an operator would have typed at the
 * question, and maps each question to its key and its storage slot. An answer is first converted
 * to the PC character set, then checked for control codes and length, and only then held to the
 * rule of its own question. Every refusal made here leaves as std::invalid_argument. What comes
 * back is still answer text, not a parsed value.
 */
#include "config/preset_answers.h"

#include <cmath>
#include <stdexcept>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "platform/number_format.h"
#include "state/operation_error.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

// A number shown on the first row is five times the answer in Standard
// mode: one that would not fit then is refused whatever the mode.
constexpr double kShownFactor = 5;

[[noreturn]] void refuse(const std::string& why) {
  throw std::invalid_argument(why);
}

}  // namespace

std::string_view questionKey(StartUpQuestion question) {
  switch (question) {
    case StartUpQuestion::interval:
      return "INTERVAL";
    case StartUpQuestion::file:
      return "FILE";
    case StartUpQuestion::decimal:
      return "DECIMAL";
    case StartUpQuestion::header:
      return "HEADER";
  }
  return "";
}

std::optional<std::string>& presetSlot(PresetAnswers& answers, StartUpQuestion question) {
  switch (question) {
    case StartUpQuestion::interval:
      return answers.interval;
    case StartUpQuestion::file:
      return answers.file;
    case StartUpQuestion::decimal:
      return answers.decimal;
    case StartUpQuestion::header:
      break;
  }
  return answers.header;
}

// The cast is harmless because the other overload only selects a member and writes nothing; the
// result is const again on return.
const std::optional<std::string>& presetSlot(const PresetAnswers& answers,
                                             StartUpQuestion question) {
  return presetSlot(const_cast<PresetAnswers&>(answers), question);
}

std::string presetAnswer(StartUpQuestion question, std::string_view given) {
  const std::optional<std::string> typed = cp437::fromUtf8Text(given);
  if (!typed) refuse("not UTF-8 text");
  // This runs on converted codes, so a glyph such as U+2665, which becomes code 3, is refused
  // along with real control bytes. The unsigned type keeps codes 128..255 from comparing as
  // negative.
  for (unsigned char c : *typed) {
    if (c < 32 || c == 127) refuse("a control character cannot be typed");
  }
  // One byte is one character after conversion, so "é" counts once although it took two UTF-8
  // bytes.
  if (static_cast<int>(typed->size()) > LineEditor::kMaxLength) {
    refuse("longer than " + std::to_string(LineEditor::kMaxLength) + " characters");
  }
  switch (question) {
    case StartUpQuestion::interval: {
      if (typed->find_first_not_of(' ') == std::string::npos || !isSingleNumber(*typed)) {
        refuse("not a number of seconds");
      }
      double value = 0;
      try {
        // The number parser reports failure with its own exception type, which is translated so
        // that callers meet the same one as for other refusals.
        value = parseNumber(*typed);
      } catch (const OperationError&) {
        refuse("too large a number");
      }
      const float single = toSingle(value);
      if (!std::isfinite(single) || !std::isfinite(single * kShownFactor)) {
        refuse("too large a number");
      }
      return *typed;
    }
    case StartUpQuestion::file: {
      const std::optional<std::string> item = textAnswerItem(*typed);
      if (!item) refuse("a comma outside double quotes");
      // The whole text is compared, not the item, so auto inside double quotes stays a file name.
      // The empty result is reserved for automatic naming, which is why an empty item is refused
      // next.
      if (text::upper(*typed) == "AUTO") return "";
      if (item->empty()) refuse("empty (a name, or auto for the automatic name)");
      return *typed;
    }
    case StartUpQuestion::decimal: {
      const std::string upper = text::upper(*typed);
      if (upper != "Y" && upper != "N" && upper != "YES" && upper != "NO") refuse("not Y or N");
      return *typed;
    }
    // No test for emptiness here, unlike FILE.
    case StartUpQuestion::header:
      if (!textAnswerItem(*typed)) refuse("a comma outside double quotes (quote the whole header)");
      return *typed;
  }
  return *typed;
}

}  // namespace fixlog
