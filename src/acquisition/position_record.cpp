#include "acquisition/position_record.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "acquisition/receiver_fields.h"
#include "platform/number_format.h"
#include "recorder/notice_line.h"
#include "state/operation_error.h"
#include "state/screen_layout.h"

namespace fixlog {

namespace {

constexpr char kDegreeSign = static_cast<char>(248);
// The screen shows at most this much of a field, so a garbled sentence cannot
// run over the rows below; seven decimals of minutes still fit.
constexpr std::size_t kShownDegrees = 3;
constexpr std::size_t kShownMinutes = 10;

// The first four comma-separated fields of a GLL body: latitude, its letter,
// longitude, its letter. Missing fields are empty.
struct PositionFields {
  std::string lat, ns, lon, ew;
};

PositionFields splitFields(std::string_view body) {
  // A sentence of only these four fields ends its letter with the checksum.
  body = body.substr(0, body.find('*'));
  std::string fields[4];
  std::size_t start = 0;
  for (std::string& field : fields) {
    if (start > body.size()) break;
    std::size_t comma = body.find(',', start);
    std::size_t end = comma == std::string_view::npos ? body.size() : comma;
    field = std::string(body.substr(start, end - start));
    start = end + 1;
  }
  return {fields[0], fields[1], fields[2], fields[3]};
}

// A coordinate text split into degrees (every character before the last two
// digits ahead of the point) and minutes (those two digits and all decimals).
struct Coordinate {
  std::string degrees, minutes;
};

Coordinate splitCoordinate(const std::string& field) {
  std::size_t point = field.find('.');
  if (point == std::string::npos) point = field.size();
  std::size_t cut = point >= 2 ? point - 2 : 0;
  return {field.substr(0, cut), field.substr(cut)};
}

// A position field that is not a number reads as 0, and so does one beyond the
// number range: the position record raises nothing of its own.
double fieldNumber(std::string_view text) {
  try {
    return parseNumber(text);
  } catch (const OperationError&) {
    return 0;
  }
}

bool beyondRange(std::string_view text) {
  try {
    parseNumber(text);
    return false;
  } catch (const OperationError&) {
    return true;
  }
}

// Whole degrees plus the minutes over 60. The quotient goes through its
// 16-digit text and back, as the recorder always computed it, and the sum is
// kept in single precision (0 when it lies beyond single range).
double decimalDegrees(const std::string& field) {
  if (beyondRange(field)) return 0;
  const Coordinate c = splitCoordinate(field);
  double degrees = fieldNumber(c.degrees);
  double minutes = fieldNumber(c.minutes);
  double fraction = parseNumber(numberText(minutes / 60.0));
  double sum = degrees + fraction;
  if (!(std::fabs(sum) <= FLT_MAX)) return 0;
  return toSingle(sum);
}

// dddmm.mmm through its mask. Minutes received with more decimals than the
// mask keeps can round up to 60.000: those carry into the degrees, so the
// group never shows 60 minutes.
std::string degreesMinutesText(double value, const char* mask) {
  const std::string text = formatMasked(value, mask);
  const double magnitude = std::fabs(value);
  if (!text.ends_with("60.000") || std::fmod(magnitude, 100.0) >= 60.0) return text;
  return formatMasked(std::copysign((std::floor(magnitude / 100.0) + 1) * 100.0, value), mask);
}

std::string shownEnd(const std::string& text, std::size_t limit) {
  return text.size() > limit ? text.substr(text.size() - limit) : text;
}

void showPosition(Console& console, const PositionFields& f) {
  const std::string degree(1, kDegreeSign);
  const Coordinate lat = splitCoordinate(f.lat);
  const Coordinate lon = splitCoordinate(f.lon);
  console.place(kPositionField);
  for (const std::string& item :
       {shownEnd(lat.degrees, kShownDegrees), degree, lat.minutes.substr(0, kShownMinutes),
        std::string("'"), f.ns.substr(0, 1), std::string("   "),
        shownEnd(lon.degrees, kShownDegrees), degree, lon.minutes.substr(0, kShownMinutes),
        std::string("'")}) {
    console.printGlyphs(item, PrintEnd::semicolon);
  }
  console.printGlyphs(f.ew.substr(0, 1), PrintEnd::comma);
}

}  // namespace

void showCurrentPosition(Recorder& recorder, std::string_view body) {
  showPosition(recorder.io.console, splitFields(body));
}

void recordPosition(Recorder& recorder, std::string_view body) {
  const PositionFields fields = splitFields(body);
  RecorderState& state = recorder.state;
  state.position.fixUtcTime = fixTimeOfDay(body);

  showPosition(recorder.io.console, fields);

  const bool decimal = state.answers.decimalDegrees == "Y";
  if (decimal) {
    state.position.latitude = decimalDegrees(fields.lat);
    state.position.longitude = decimalDegrees(fields.lon);
  } else {
    // Degrees and minutes stay in double precision so every received digit of
    // dddmm.mmm survives, longitudes of 164 degrees and more included.
    state.position.latitude = fieldNumber(fields.lat);
    state.position.longitude = fieldNumber(fields.lon);
  }

  // The group's six items reach the file in one write.
  std::string group;
  if (fields.ns == "S") group += '-';
  group += decimal ? formatMasked(state.position.latitude, "##.#####")
                   : degreesMinutesText(state.position.latitude, "####.###");
  group += ' ';
  if (fields.ew == "W") group += '-';
  group += decimal ? formatMasked(state.position.longitude, "###.#####")
                   : degreesMinutesText(state.position.longitude, "#####.###");
  group += ' ';
  recorder.dataFile.write(group);
}

bool acceptPosition(Recorder& recorder, std::string_view body) {
  if (recorder.positionSentences == PositionSentences::all) return true;
  const bool fix = isFix(body);
  if (fix == !recorder.noticeLine.raised(Notice::noFix)) return fix;
  if (fix) {
    recorder.noticeLine.clear(Notice::noFix);
    recorder.log.write("fix", "the receiver sends fixes");
  } else {
    recorder.noticeLine.raise(Notice::noFix, kNoFixNotice);
    recorder.log.write("fix", "none: the receiver's " +
                                  std::string(positionName(recorder.state.intake.choice.position)) +
                                  " is marked invalid or incomplete");
  }
  return fix;
}

}  // namespace fixlog
