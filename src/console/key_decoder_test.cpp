/*
 * Sends byte strings, as a terminal would, to a KeyDecoder and compares the key texts that come
 * out. Most cases go through a helper that builds a fresh decoder, feeds it the whole string and
 * then signals a pause, so no state passes from one case to the next. Where the split between
 * reads or the pause itself matters, a test drives feed(), waiting() and idle() by hand.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include "console/keys.h"

namespace fixlog {
namespace {

// The keys of some bytes, with a pause after them; a break shows as "BREAK".
std::vector<std::string> decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  std::vector<DecodedKey> all = decoder.feed(bytes);
  // idle() must follow feed(): it settles an ESC or a UTF-8 lead byte that is still held when the
  // bytes run out.
  for (auto& key : decoder.idle()) all.push_back(key);
  std::vector<std::string> texts;
  // A real key text has one or two characters, so this word can't be mistaken for one.
  for (const auto& key : all) texts.push_back(key.breakRequest ? "BREAK" : key.key);
  return texts;
}

using Keys = std::vector<std::string>;
std::string ext(int scan) {
  return keys::extended(scan);
}
std::string one(char code) {
  return keys::single(code);
}

TEST(KeyDecoder, CharactersAndControlKeys) {
  EXPECT_EQ(decode("aZ ~1"), (Keys{"a", "Z", " ", "~", "1"}));
  EXPECT_EQ(decode("\r"), Keys{one(keys::kEnter)});
  EXPECT_EQ(decode("\x7f\b"), (Keys{one(keys::kBackspace), one(keys::kBackspace)}));
  EXPECT_EQ(decode("\t"), Keys{one(keys::kTab)});
  EXPECT_EQ(decode("\x10\x18\x1a\x03\x01"), (Keys{one(keys::kCtrlP), one(keys::kCtrlX),
                                                  one(keys::kCtrlZ), one(keys::kCtrlC), one(1)}));
  // The literal is split because a hex escape takes in every hex digit after it: "\x1cb" would be
  // one character.
  EXPECT_EQ(decode("a\x1c"
                   "b"),
            (Keys{"a", "BREAK", "b"}));
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  EXPECT_EQ(decode("\xc3\xa9"), Keys{"\x82"});                        // e acute
  EXPECT_EQ(decode("\xc2\xb0\xe2\x95\x94"), (Keys{"\xf8", "\xc9"}));  // degree, box corner
  // One "?" stands for the whole character, not for each of its three bytes.
  EXPECT_EQ(decode("\xe2\x82\xac"), Keys{"?"});                       // euro: not in the set
  EXPECT_EQ(decode("\xf0\x9f\x98\x80"), Keys{"?"});
  // Neither byte can start a character, so each gives its own "?". Below, \xe0 is a lead byte and
  // its group gives only one.
  EXPECT_EQ(decode("\xc0\xaf"), (Keys{"?", "?"}));  // never a lead byte
  EXPECT_EQ(decode("\xe0\x80\xaf"), Keys{"?"});     // overlong form
  EXPECT_EQ(decode("\xc3"
                   "a"),
            (Keys{"?", "a"}));  // cut short by a plain character
  EXPECT_EQ(decode("\xc3"), Keys{"?"});
  EXPECT_EQ(decode("\xe9", false), Keys{"\x82"});  // ISO 8859-1 when the locale is not UTF-8
  // Glyphs whose PC codes are control codes are typed text, never Ctrl+Z,
  // Ctrl+X, Ctrl+P, Ctrl+C, Enter, Esc or Backspace.
  for (const char* glyph :
       {"\u2192", "\u2191", "\u25BA", "\u2665", "\u266A", "\u2190", "\u25D8", "\u2302"}) {
    // The right arrow, for instance, has code 26 in code page 437, the same value as keys::kCtrlZ.
    EXPECT_EQ(decode(glyph), Keys{"?"}) << glyph;
  }
  EXPECT_EQ(decode("\xb6\xa7", false), (Keys{"?", "?"}));  // pilcrow and section sign
}

TEST(KeyDecoder, EscapeAloneAfterTheWait) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_TRUE(decoder.waiting());
  EXPECT_EQ(decoder.idle(), (std::vector<DecodedKey>{{false, one(keys::kEscape)}}));
  EXPECT_FALSE(decoder.waiting());
  // A sequence split across reads is still one key.
  EXPECT_TRUE(decoder.feed("\x1b[").empty());
  EXPECT_EQ(decoder.feed("A"), (std::vector<DecodedKey>{{false, ext(keys::kScanUp)}}));
  // The second ESC settles the first as a key of its own and then starts the arrow sequence.
  EXPECT_EQ(decode("\x1b\x1b[B"), (Keys{one(keys::kEscape), ext(keys::kScanDown)}));
  EXPECT_EQ(decode("\x1b\r"), (Keys{one(keys::kEscape), one(keys::kEnter)}));
}

TEST(KeyDecoder, ExtendedKeysInTheirCommonForms) {
  // One key can arrive in several forms that must agree: Home comes as ESC [ H, ESC O H, ESC [ 1 ~
  // and ESC [ 7 ~, all 71. A second parameter is the modifier (2 Shift, 3 Alt, 5 Ctrl), so ESC [ 1
  // ; 5 D is Ctrl+Left, 115, while Shift+Up stays the plain 72.
  struct Case {
    const char* bytes;
    int scan;
  } cases[] = {
      {"\x1b[A", keys::kScanUp},
      {"\x1bOA", keys::kScanUp},
      {"\x1b[B", keys::kScanDown},
      {"\x1b[C", keys::kScanRight},
      {"\x1b[D", keys::kScanLeft},
      {"\x1bOD", keys::kScanLeft},
      {"\x1b[H", keys::kScanHome},
      {"\x1bOH", keys::kScanHome},
      {"\x1b[1~", keys::kScanHome},
      {"\x1b[7~", keys::kScanHome},
      {"\x1b[F", keys::kScanEnd},
      {"\x1b[4~", keys::kScanEnd},
      {"\x1b[8~", keys::kScanEnd},
      {"\x1b[5~", keys::kScanPageUp},
      {"\x1b[6~", keys::kScanPageDown},
      {"\x1b[2~", keys::kScanInsert},
      {"\x1b[3~", keys::kScanDelete},
      {"\x1bOP", keys::kScanF1},
      {"\x1bOS", 62},
      {"\x1b[11~", keys::kScanF1},
      {"\x1b[15~", 63},
      {"\x1b[17~", 64},
      {"\x1b[21~", 68},
      {"\x1b[23~", keys::kScanF11},
      {"\x1b[24~", keys::kScanF12},
      {"\x1b[[A", keys::kScanF1},
      {"\x1b[[E", 63},
      {"\x1b[1;5F", keys::kScanCtrlEnd},
      {"\x1b[4;5~", keys::kScanCtrlEnd},
      {"\x1bO5F", keys::kScanCtrlEnd},
      {"\x1b[8^", keys::kScanCtrlEnd},
      {"\x1b[1;5D", 115},
      {"\x1b[1;5C", 116},
      {"\x1b[1;3A", 152},
      {"\x1b[1;2A", keys::kScanUp},
      {"\x1b[3;5~", 147},
      {"\x1b[1;2P", 84},
      {"\x1b[15;5~", 98},
      {"\x1b[21;3~", 113},
      {"\x1b[24;5~", 138},
      {"\x1bOd", 115},
      {"\x1b[Z", 15},
  };
  for (const auto& c : cases) {
    // The message skips the ESC itself, so a failure report doesn't make the terminal act on the
    // sequence.
    EXPECT_EQ(decode(c.bytes), Keys{ext(c.scan)}) << "sequence ESC" << (c.bytes + 1);
  }
}

TEST(KeyDecoder, AltWithALetter) {
  EXPECT_EQ(decode("\x1bq\x1bm\x1b"
                   "A\x1b"
                   "1\x1b="),
            (Keys{ext(16), ext(50), ext(30), ext(120), ext(131)}));
  // ESC O also begins sequences such as ESC O P for F1, so only idle() can decide for Alt+O.
  EXPECT_EQ(decode("\x1bO"), Keys{ext(24)});  // Alt+O, once the wait shows nothing follows
}

TEST(KeyDecoder, UnknownOrBrokenSequencesAreDroppedWhole) {
  EXPECT_EQ(decode("\x1b[99~x"), Keys{"x"});
  EXPECT_EQ(decode("\x1b[200~hi\x1b[201~"), (Keys{"h", "i"}));  // bracketed paste marks
  EXPECT_EQ(decode("\x1b[<0;12;5M"), Keys{});                   // a mouse report
  EXPECT_EQ(decode("\x1b[?1;2c"), Keys{});
  EXPECT_EQ(decode("\x1b[1;5"), Keys{});  // cut off
  // Enter cuts the sequence short: its parameters are dropped, but the Enter still counts as a
  // key.
  EXPECT_EQ(decode("\x1b[12\rz"), (Keys{one(keys::kEnter), "z"}));
  EXPECT_EQ(decode("\x1b[" + std::string(40, '1') + "~k"), Keys{"k"});
  EXPECT_EQ(decode("\x1bOz\x1b!"), Keys{});
  EXPECT_EQ(decode("\x1b[[Z"), Keys{});
}

}  // namespace
}  // namespace fixlog
