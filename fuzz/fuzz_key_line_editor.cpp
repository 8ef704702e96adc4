// Terminal bytes through the key decoder into the line editor: the answer
// holds only codes 32 to 255, never more than 255 of them, and the cursor
// stays inside it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"
#include "console/line_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the terminal's character set and the answer's column.
  fixlog::KeyDecoder decoder(data[0] & 1);
  fixlog::LineEditor editor(1 + (data[0] >> 1) % 80);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto apply = [&](const std::vector<fixlog::DecodedKey>& keys) {
    for (const fixlog::DecodedKey& key : keys) {
      if (key.breakRequest) continue;
      if (key.key.empty() || key.key.size() > 2) std::abort();
      if (editor.apply(key.key) == fixlog::LineEditor::Outcome::finished) {
        (void)fixlog::textAnswerItem(editor.text());
        (void)fixlog::isSingleNumber(editor.text());
      }
      const std::string& text = editor.text();
      if (text.size() > fixlog::LineEditor::kMaxLength) std::abort();
      if (editor.cursor() < 0 || editor.cursor() > static_cast<int>(text.size())) std::abort();
      for (unsigned char c : text) {
        if (c < 32) std::abort();
      }
    }
  };
  // Bytes in pieces of up to 7, with a pause (idle) where a byte says so.
  while (!bytes.empty()) {
    size_t piece = std::min<size_t>(bytes.size(), 1 + static_cast<uint8_t>(bytes[0]) % 7);
    apply(decoder.feed(bytes.substr(0, piece)));
    if (static_cast<uint8_t>(bytes[0]) % 11 == 0) apply(decoder.idle());
    bytes.remove_prefix(piece);
  }
  apply(decoder.idle());
  return 0;
}
