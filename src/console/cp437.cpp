/*
 * Converts between one-byte PC codes, Unicode code points, UTF-8 and plain ASCII. Output goes by
 * direct table lookup from a code; input goes the other way through a sorted reverse table, built
 * on first need from the same glyph tables plus a few look-alikes. Decoding a whole UTF-8 text
 * checks each sequence strictly, then passes its code point through that reverse lookup.
 */
#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fixlog::cp437 {
namespace {

// Codes 0..31: the glyphs the PC video hardware shows for the control codes.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Codes 128..255.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// ASCII stand-ins for codes 0..31 and 128..255, one character each.
constexpr char kLowAscii[] = " oo*****#o#*****><|!PS-|^v><+-^v";
// Eight rows of sixteen, indexed by code - 128: the degree sign, code 248, is index 120 and gives
// 'o'. The final blank belongs to code 255 and must stay.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUclYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpEoutOOOd8oen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(kLowAscii) == 33 && sizeof(kHighAscii) == 129);

// Further code points that typists produce for the same glyph.
constexpr std::pair<char32_t, uint8_t> kAlternates[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2205, 0xED},  // empty set for phi
    {0x2208, 0xEE},  // element of for epsilon
    {0x2211, 0xE4},  // n-ary sum for capital sigma
};

using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 255 + std::size(kAlternates)>;

// Fills the table exactly: 255 codes and then the alternates. Code 0 is left out because its glyph
// is the same blank as code 32.
ReverseTable buildReverse() {
  ReverseTable table{};
  size_t n = 0;
  for (int code = 1; code < 256; ++code) {
    table[n++] = {toUnicode(static_cast<uint8_t>(code)), static_cast<uint8_t>(code)};
  }
  for (const auto& alternate : kAlternates) table[n++] = alternate;
  // Pairs sort by code point first, the order the binary search in fromUnicode depends on.
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

char32_t toUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code < 128) return code;
  return kHigh[code - 128];
}

std::string utf8(uint8_t code) {
  return encodeUtf8(toUnicode(code));
}

char ascii(uint8_t code) {
  if (code < 32) return kLowAscii[code];
  if (code == 127) return '^';
  if (code < 128) return static_cast<char>(code);
  return kHighAscii[code - 128];
}

// Control code points such as U+000D give '?', since the table holds the glyphs of codes 1..31 and
// not the control values themselves.
uint8_t fromUnicode(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<uint8_t>(codePoint);
  static const ReverseTable table = buildReverse();
  // Code 0 makes the smallest possible pair for this code point, so the search lands on its entry
  // if there is one: U+2665 finds code 3.
  auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(codePoint, uint8_t{0}));
  if (it != table.end() && it->first == codePoint) return it->second;
  return '?';
}

std::string encodeUtf8(char32_t cp) {
  // Surrogates and values past the Unicode limit have no valid UTF-8 form, so they are replaced
  // before the length is chosen.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The lead byte takes the top 4 bits and each following byte 6 more: U+2665 becomes E2 99 A5.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::optional<std::string> fromUtf8Text(std::string_view text) {
  // The smallest code point that needs each length, indexed by length. It exposes overlong forms:
  // C0 80 decodes to 0, below 0x80, and is rejected.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      // ASCII bytes pass unchanged, control codes included; presetAnswer refuses those itself.
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Length 0 marks a byte that cannot start a character: a stray continuation byte (0x80..0xBF)
    // or 0xF8 and above.
    const size_t length = lead >= 0xF8   ? 0
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    // Checked before the following bytes are read, so a sequence cut off at the end of the text
    // fails here.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The shift leaves just the payload bits of the lead byte: for length 3 the mask is 0x0F, and
    // E2 yields 2.
    char32_t codePoint = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return std::nullopt;
    }
    // A valid character outside the set becomes '?' and does not fail the text; a glyph such as
    // U+2192 becomes a code below 32.
    out += static_cast<char>(fromUnicode(codePoint));
    i += length;
  }
  return out;
}

}  // namespace fixlog::cp437
