#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The PC character set as a terminal shows it: every code has a glyph, the
// control codes included, so that nothing the program prints can act as a
// control byte on the terminal.
namespace fixlog::cp437 {

// The glyph of a code as a Unicode code point. Codes 0 and 32 are blank;
// 1..31 and 127 are the PC video glyphs (1 is U+263A, 127 U+2302).
char32_t toUnicode(uint8_t code);

// The glyph of a code as UTF-8 bytes.
std::string utf8(uint8_t code);

// A printable ASCII character standing in for the glyph where the terminal
// cannot show Unicode: box lines as '+', '-' and '|', accented letters as
// their base letter, the degree sign as 'o'. Always one byte, so columns stay put.
char ascii(uint8_t code);

// The code whose glyph is this code point (used for typed characters), or '?'
// when the PC character set has none.
uint8_t fromUnicode(char32_t codePoint);

// A UTF-8 text in the PC character set, each character as a typed one would
// be ('?' for one the set has none of); nothing when the bytes are not UTF-8.
std::optional<std::string> fromUtf8Text(std::string_view text);

// UTF-8 bytes of any code point (U+FFFD for one that cannot be encoded).
std::string encodeUtf8(char32_t codePoint);

}  // namespace fixlog::cp437
