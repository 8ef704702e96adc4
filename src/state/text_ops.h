#pragma once

#include <string>
#include <string_view>

// Text helpers over byte strings in the PC character set. Positions count from 1.
// Impossible arguments raise OperationError("Illegal function call").
namespace fixlog::text {

std::string left(std::string_view s, long n);
std::string right(std::string_view s, long n);
// Characters from `start` on; `length` < 0 means "to the end".
std::string mid(std::string_view s, long start, long length = -1);
std::string upper(std::string_view s);  // a-z become A-Z, every other byte stays
// The text with each CR and LF as a blank: what the operator typed into a tag
// (Ctrl+J, an extended key of scan code 10 or 13) must not split a data-file
// line.
std::string oneLine(std::string_view s);
// The text with each control code (below 32, and 127) as \xNN, so that it
// can go to a log line or the terminal without acting there; cut to at most
// `limit` bytes, the cut marked with "...".
std::string withControlsEscaped(std::string_view s, size_t limit = std::string::npos);
// A field as RFC 4180 writes it: quoted, with quotes doubled, when it holds a
// comma, a quote or a line break.
std::string csvField(std::string_view field);
// The same field added to the end of `out`, for a row composed in place.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace fixlog::text
