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
int firstCode(std::string_view s);      // code of the first character, unsigned
std::string fromCode(long code);        // one character of code 0..255
std::string upper(std::string_view s);  // a-z become A-Z, every other byte stays
// The text with each CR and LF as a blank: what the operator typed into a tag
// (Ctrl+J, an extended key of scan code 10 or 13) must not split a data-file
// line.
std::string oneLine(std::string_view s);

}  // namespace fixlog::text
