#include "platform/data_output.h"

#include "platform/number_format.h"

namespace fixlog {

void writeText(OutputFile& file, std::string_view text, bool moreFollows) {
  file.write(text);
  if (moreFollows) return;
  file.write("\r\n");
  // A record is complete at its line end: make it survive a power cut.
  file.sync();
}

void writeMasked(OutputFile& file, double value, std::string_view mask) {
  file.write(formatMasked(value, mask));
}

}  // namespace fixlog
