#pragma once

#include <string>
#include <string_view>

namespace fixlog {

// The four start-up questions an answer can be given for beforehand, in
// FIXLOG.DEV (INTERVAL, FILE, DECIMAL, HEADER) or as fixlog's options.
enum class StartUpQuestion { interval, file, decimal, header };

// The FIXLOG.DEV key of a question: "INTERVAL", "FILE", "DECIMAL", "HEADER".
std::string_view questionKey(StartUpQuestion question);

// An answer given beforehand, read as the question reads a typed one: the
// text the operator would have typed, in the PC character set (FILE's "auto"
// is the empty answer, which names the file automatically). Throws
// std::invalid_argument saying what is wrong where the question would refuse
// the answer, or where it could not have been typed at all: not a number, a
// comma outside double quotes, a control character, more than 255
// characters, a DECIMAL other than Y or N.
std::string presetAnswer(StartUpQuestion question, std::string_view given);

}  // namespace fixlog
