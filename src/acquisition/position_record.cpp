#include "acquisition/position_record.h"

#include <string>

#include "platform/data_output.h"
#include "platform/number_format.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

constexpr char kDegreeSign = static_cast<char>(248);

// Whole degrees from the leading characters plus the minutes over 60. The
// quotient goes through its 16-digit text and back, as the recorder always
// computed it, and the sum is kept in single precision.
double decimalDegrees(std::string_view field, int degreeDigits) {
  double degrees = parseNumber(text::left(field, degreeDigits));
  double minutes = parseNumber(text::mid(field, degreeDigits + 1, 6));
  double fraction = parseNumber(numberText(minutes / 60.0));
  return toSingle(degrees + fraction);
}

void showPosition(Console& console, const std::string& lat, const std::string& ns,
                  const std::string& lon, const std::string& ew) {
  const std::string degree(1, kDegreeSign);
  console.setColor(7, 0);
  console.locate(10, 27);
  for (const std::string& item :
       {text::left(lat, 2), degree, text::right(lat, 6), std::string("'"), ns, std::string("   "),
        text::left(lon, 3), degree, text::right(lon, 6), std::string("'")}) {
    console.print(item, PrintEnd::semicolon);
  }
  console.print(ew, PrintEnd::comma);
}

}  // namespace

void recordPosition(Recorder& recorder, std::string_view body) {
  const std::string lat = text::mid(body, 1, 8);
  const std::string ns = text::mid(body, 10, 1);
  const std::string lon = text::mid(body, 12, 9);
  const std::string ew = text::mid(body, 22, 1);
  RecorderState& state = recorder.state;

  showPosition(recorder.io.console, lat, ns, lon, ew);

  const bool decimal = state.decimalDegrees == "Y";
  if (decimal) {
    state.latitude = decimalDegrees(lat, 2);
    state.longitude = decimalDegrees(lon, 3);
  } else {
    // Degrees and minutes stay in double precision so every received digit of
    // dddmm.mmm survives, longitudes of 164 degrees and more included.
    state.latitude = parseNumber(lat);
    state.longitude = parseNumber(lon);
  }

  // The group's six items reach the file in one write.
  std::string group;
  if (ns == "S") group += '-';
  group += formatMasked(state.latitude, decimal ? "##.#####" : "####.###");
  group += ' ';
  if (ew == "W") group += '-';
  group += formatMasked(state.longitude, decimal ? "###.#####" : "#####.###");
  group += ' ';
  writeText(*recorder.dataFile, group, true);
}

}  // namespace fixlog
