#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace fixlog::cp437 {
namespace {

TEST(Cp437, GlyphsOfControlCodesAndHighCodes) {
  struct Case {
    int code;
    char32_t unicode;
  } cases[] = {
      {0, U' '},     {1, 0x263A},   {7, 0x2022},   {10, 0x25D9},  {13, 0x266A},  {27, 0x2190},
      {31, 0x25BC},  {32, U' '},    {65, U'A'},    {126, U'~'},   {127, 0x2302}, {128, 0x00C7},
      {158, 0x20A7}, {186, 0x2551}, {187, 0x2557}, {188, 0x255D}, {200, 0x255A}, {201, 0x2554},
      {205, 0x2550}, {219, 0x2588}, {225, 0x00DF}, {248, 0x00B0}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUnicode(static_cast<uint8_t>(c.code)), c.unicode) << "code " << c.code;
  }
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
  std::set<char32_t> seen;
  // Starts at 1 because codes 0 and 32 share the blank, which can map back to only one of them.
  // Code 255 does not clash, as its glyph is U+00A0.
  for (int code = 1; code < 256; ++code) {
    char32_t u = toUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares its glyph";
    EXPECT_EQ(fromUnicode(u), code);
  }
  EXPECT_EQ(fromUnicode(0x03B2), 225);  // beta typed for the sharp s
  EXPECT_EQ(fromUnicode(0x20AC), '?');  // the euro sign is not in the set
  EXPECT_EQ(fromUnicode(0x4E2D), '?');
  EXPECT_EQ(fromUnicode(0x1F600), '?');
}

TEST(Cp437, Utf8Encoding) {
  EXPECT_EQ(utf8('A'), "A");
  EXPECT_EQ(utf8(248), "\xC2\xB0");
  EXPECT_EQ(utf8(201), "\xE2\x95\x94");
  EXPECT_EQ(utf8(0), " ");
  EXPECT_EQ(encodeUtf8(0x1F600), "\xF0\x9F\x98\x80");
  // A surrogate is no character of its own, so the bytes are those of U+FFFD.
  EXPECT_EQ(encodeUtf8(0xD800), "\xEF\xBF\xBD");
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepTheirShape) {
  for (int code = 0; code < 256; ++code) {
    char c = ascii(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 32 && c < 127) << "code " << code;
  }
  // Printable ASCII must stand for itself.
  for (int code = 32; code < 127; ++code) EXPECT_EQ(ascii(static_cast<uint8_t>(code)), code);
  for (int corner : {187, 188, 200, 201, 218, 191, 192, 217, 197}) EXPECT_EQ(ascii(corner), '+');
  for (int line : {196, 205}) EXPECT_EQ(ascii(line), '-');
  for (int line : {179, 186}) EXPECT_EQ(ascii(line), '|');
  EXPECT_EQ(ascii(248), 'o');
  EXPECT_EQ(ascii(130), 'e');  // e acute
  EXPECT_EQ(ascii(153), 'O');  // O diaeresis
}

}  // namespace
}  // namespace fixlog::cp437
