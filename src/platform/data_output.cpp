#include "platform/data_output.h"

#include <string>

namespace fixlog {

void writeText(OutputFile& file, std::string_view text, bool moreFollows) {
  if (moreFollows) {
    if (!text.empty()) file.write(text);
    return;
  }
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  file.write(line);
  // A record is complete at its line end: make it survive a power cut.
  file.sync();
}

}  // namespace fixlog
