#pragma once

#include <string>
#include <string_view>

#include "config/device_settings.h"

namespace fixlog {

// The four start-up questions an answer can be given for beforehand, in
// FIXLOG.DEV (INTERVAL, FILE, DECIMAL, HEADER) or as fixlog's options.
enum class StartUpQuestion { interval, file, decimal, header };

inline constexpr StartUpQuestion kStartUpQuestions[] = {
    StartUpQuestion::interval, StartUpQuestion::file, StartUpQuestion::decimal,
    StartUpQuestion::header};

// The FIXLOG.DEV key of a question: "INTERVAL", "FILE", "DECIMAL", "HEADER";
// its option is the same in lower case after "--".
std::string_view questionKey(StartUpQuestion question);

// Where a question's answer given beforehand is kept.
std::optional<std::string>& presetSlot(PresetAnswers& answers, StartUpQuestion question);
const std::optional<std::string>& presetSlot(const PresetAnswers& answers,
                                             StartUpQuestion question);

// An answer given beforehand, read as the question reads a typed one: the
// text the operator would have typed, in the PC character set (FILE's "auto"
// is the empty answer, which names the file automatically). Throws
// std::invalid_argument saying what is wrong where the question would refuse
// the answer, or where it could not have been typed at all: not a number, a
// comma outside double quotes, a control character, more than 255
// characters, a DECIMAL other than Y or N.
std::string presetAnswer(StartUpQuestion question, std::string_view given);

}  // namespace fixlog
