#include "export_text.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog::exporter {
namespace {

// Tags and file names hold whatever the operator typed: every code comes out
// as the glyph the screen showed, and nothing XML, JSON or CSV cannot carry.
TEST(ExportText, PcTextAsUtf8WithControlCodesAsGlyphs) {
  struct Case {
    std::string pc;
    std::string utf8;
  };
  const Case cases[] = {
      {"BUOY 7", "BUOY 7"},
      {"\x01", "\u263A"},
      {"\x1b", "\u2190"},
      {"\t\r\n", "\u25CB\u266A\u25D9"},
      {std::string("a\0b", 3), "a b"},
      {"\x7f", "\u2302"},
      {"CAF\x90", "CAF\u00C9"},
      {"\xf8", "\u00B0"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8Text(c.pc), c.utf8) << c.pc;
}

}  // namespace
}  // namespace fixlog::exporter
