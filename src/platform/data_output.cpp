#include "platform/data_output.h"

#include <array>
#include <cstddef>
#include <string>

namespace fixlog {

void writeText(OutputFile& file, std::string_view text, bool moreFollows) {
  if (moreFollows) {
    if (!text.empty()) file.write(text);
    return;
  }
  // A record line or a quality row fits on the stack; only a longer one (a
  // long tag) takes the heap.
  constexpr std::size_t kOnStack = 512;
  if (text.size() + 2 <= kOnStack) {
    std::array<char, kOnStack> line;
    text.copy(line.data(), text.size());
    line[text.size()] = '\r';
    line[text.size() + 1] = '\n';
    file.write(std::string_view(line.data(), text.size() + 2));
  } else {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    file.write(line);
  }
  // A record is complete at its line end: make it survive a power cut.
  file.sync();
}

}  // namespace fixlog
