/*
 * Gathers the fixes of one tagged record and writes their mean as that record's position.
 * startAveraging takes the sampled fix as the first, averagePass adds further admitted positions
 * until AVERAGE of them are in, and finish then writes the group through recordPosition. The two
 * lists of degree texts in recorder.state.quality grow together and are emptied at a start, a
 * finish and a cancel. The arithmetic runs on integers scaled by 1e15, so the mean that is written
 * never passes through a double; only the deviations and the metres do.
 */
#include "acquisition/averaged_point.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "acquisition/fix_quality.h"
#include "acquisition/position_record.h"
#include "acquisition/quality_record.h"
#include "recorder/notice_line.h"

namespace fixlog {

namespace {

// 64 bits would not do: 180 degrees at 15 decimals is 1.8e17, so a sum of 52 such longitudes
// passes 9.2e18, and gllFieldsOf multiplies a single one by 6e8.
__extension__ typedef __int128 Wide;

// Decimal degrees are summed exactly as integers of this many decimals.
constexpr int kScaleDigits = 15;
// The mean sphere's metres per degree of latitude.
constexpr double kMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

// value is the number times 10^15 whatever decimals says; decimals only decides how many places
// the mean is shown with.
struct Scaled {
  Wide value = 0;
  int decimals = 0;  // as the text had them
};

// Nothing is validated here: characters other than digits, point and minus are skipped, and an
// empty text gives 0. "-0.25" collects 25 with 2 decimals, gets 13 more zeros and ends as -2.5e14.
Scaled scaled(const std::string& text) {
  Scaled s;
  bool negative = false;
  bool afterPoint = false;
  int decimals = 0;
  for (char c : text) {
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      afterPoint = true;
    } else if (c >= '0' && c <= '9' && decimals < kScaleDigits) {
      // Once 15 decimals are in, further digits are dropped, not rounded.
      s.value = s.value * 10 + (c - '0');
      if (afterPoint) ++decimals;
    }
  }
  s.decimals = decimals;
  for (int i = decimals; i < kScaleDigits; ++i) s.value *= 10;
  if (negative) s.value = -s.value;
  return s;
}

// value / 10^kScaleDigits with `decimals` decimals, rounded half away from zero.
std::string decimalText(Wide value, int decimals) {
  // Working on the magnitude lets one addition of half a unit round away from zero on both sides.
  const bool negative = value < 0;
  if (negative) value = -value;
  Wide unit = 1;
  for (int i = decimals; i < kScaleDigits; ++i) unit *= 10;
  // With 2 decimals the unit is 1e13, so 1.005 becomes (1.005e15 + 5e12) / 1e13 = 101, printed as
  // 1.01.
  value = (value + unit / 2) / unit;
  Wide divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  const Wide whole = value / divisor;
  Wide fraction = value % divisor;
  std::string digits;
  // A fixed number of digits is taken, so leading zeros of the fraction survive: 1.05 leaves 5
  // here and prints "05".
  for (int i = 0; i < decimals; ++i) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(fraction % 10)));
    fraction /= 10;
  }
  std::string wholeText;
  Wide w = whole;
  do {
    wholeText.insert(wholeText.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
    w /= 10;
  } while (w > 0);
  // The test is on the rounded value, so a tiny negative number prints as 0.00 and not as -0.00.
  const bool zero = value == 0;
  return (negative && !zero ? "-" : "") + wholeText + (decimals ? "." + digits : "");
}

struct Mean {
  std::string text;
  double sdDegrees = 0;
  double degrees = 0;
};

Mean meanOfTexts(const std::vector<std::string>& texts) {
  Mean mean;
  if (texts.empty()) return mean;
  Wide sum = 0;
  int decimals = 0;
  for (const std::string& t : texts) {
    const Scaled s = scaled(t);
    sum += s.value;
    decimals = std::max(decimals, s.decimals);
  }
  const Wide count = static_cast<Wide>(texts.size());
  // Rounded half away from zero at the scale, then shown with two more decimals.
  const Wide meanScaled = (sum >= 0 ? sum + count / 2 : sum - count / 2) / count;
  // Inputs with 9 decimals give a mean with 11; the scale sets the ceiling of 15.
  mean.text = decimalText(meanScaled, std::min(decimals + 2, kScaleDigits));
  mean.degrees = static_cast<double>(meanScaled) / 1e15;
  if (texts.size() > 1) {
    double squares = 0;
    for (const std::string& t : texts) {
      // The difference is taken between integers and only then made a double, so a spread in the
      // last decimals is not lost against the degrees in front of it.
      const double d = static_cast<double>(scaled(t).value - meanScaled) / 1e15;
      squares += d * d;
    }
    // Division by n - 1 gives the sample deviation; a single text has none and keeps 0.
    mean.sdDegrees = std::sqrt(squares / static_cast<double>(texts.size() - 1));
  }
  return mean;
}

std::string progressText(const Recorder& recorder) {
  const FixQualityState& q = recorder.state.quality;
  return "Averaging " + recorder.state.tag.message + ": " +
         std::to_string(q.averagedLatitudes.size()) + "/" +
         std::to_string(recorder.devices.average);
}

// Adds a fix; true when the mean is complete.
bool addFix(Recorder& recorder, std::string_view gllBody) {
  FixQualityState& q = recorder.state.quality;
  const GllValues gll = gllValues(gllBody);
  if (gll.latitude.empty() || gll.longitude.empty()) return false;  // no position in it
  // Both lists grow in the same step, so the size of one is the count of fixes for both.
  q.averagedLatitudes.push_back(gll.latitude);
  q.averagedLongitudes.push_back(gll.longitude);
  recorder.noticeLine.raise(Notice::averaging, progressText(recorder));
  return q.averagedLatitudes.size() >= static_cast<std::size_t>(recorder.devices.average);
}

void finish(Recorder& recorder, std::string_view lastBody) {
  FixQualityState& q = recorder.state.quality;
  const MeanPosition mean = meanOf(q.averagedLatitudes, q.averagedLongitudes);
  recorder.noticeLine.clear(Notice::averaging);
  recorder.log.write("average", "\"" + recorder.state.tag.message + "\" from " +
                                    std::to_string(q.averagedLatitudes.size()) +
                                    " fixes: " + mean.latitude + " " + mean.longitude);
  // The record's quality fields are those of the last fix of the mean.
  notePositionSampled(recorder, lastBody);
  // A count other than 0 is what makes tagWaitsForMean let the tag go with this record.
  q.averaged = {q.averagedLatitudes.size(), mean.latitude, mean.longitude, mean.sdNorthMetres,
                mean.sdEastMetres};
  q.averaging = false;
  // The lists can go only now: the mean, the log line and the count above are all taken from them.
  q.averagedLatitudes.clear();
  q.averagedLongitudes.clear();
  recordPosition(recorder, gllFieldsOf(mean.latitude, mean.longitude));
}

}  // namespace

MeanPosition meanOf(const std::vector<std::string>& latitudes,
                    const std::vector<std::string>& longitudes) {
  const Mean lat = meanOfTexts(latitudes);
  const Mean lon = meanOfTexts(longitudes);
  // A degree of longitude shrinks with the cosine of the latitude: about 111.2 km at the equator,
  // half of that at 60 degrees.
  const double east = kMetresPerDegree * std::cos(lat.degrees * 3.14159265358979323846 / 180.0);
  return {lat.text, lon.text, lat.sdDegrees * kMetresPerDegree, lon.sdDegrees * east};
}

std::string gllFieldsOf(const std::string& latitude, const std::string& longitude) {
  auto field = [](const std::string& degrees, int degreeDigits, const char* letters) {
    const Scaled s = scaled(degrees);
    const Wide magnitude = s.value < 0 ? -s.value : s.value;
    // Minutes to seven decimals: units of 1e-7 minute.
    const Wide perDegree = static_cast<Wide>(60) * 10'000'000;
    // Rounding comes before the split into degrees and minutes, so minutes that round up to 60
    // carry into the degrees. 48.5 gives 29,100,000,000 units, which is 48 degrees and 300,000,000
    // units, printed as 4830.0000000.
    Wide units = (magnitude * perDegree + static_cast<Wide>(500'000'000'000'000)) /
                 static_cast<Wide>(1'000'000'000'000'000);
    const long long whole = static_cast<long long>(units / perDegree);
    units %= perDegree;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%0*lld%02lld.%07lld,%c", degreeDigits, whole,
                  static_cast<long long>(units / 10'000'000),
                  static_cast<long long>(units % 10'000'000),
                  s.value < 0 ? letters[1] : letters[0]);
    return std::string(buffer);
  };
  return field(latitude, 2, "NS") + "," + field(longitude, 3, "EW");
}

bool averagingPoint(const FixQualityState& quality) {
  return quality.averaging;
}

bool startAveraging(Recorder& recorder, std::string_view gllBody) {
  // Below 2 there is nothing to average, and without a pending tag the record keeps its single
  // sampled position.
  if (recorder.devices.average < 2 || !recorder.state.tag.pending) return false;
  FixQualityState& q = recorder.state.quality;
  q.averagedLatitudes.clear();
  q.averagedLongitudes.clear();
  if (gllValues(gllBody).latitude.empty()) return false;  // no position: not a fix to average
  q.averaging = true;
  // The result can be ignored: at least two fixes are wanted, so the first cannot complete the
  // mean.
  addFix(recorder, gllBody);
  return true;
}

bool averagePass(Recorder& recorder, SentenceKind kind, std::string_view body) {
  // False covers three cases alike: another kind of sentence, a position that was not admitted,
  // and a fix that was added while more are still needed.
  if (kind != SentenceKind::position || !admitPosition(recorder, body)) return false;
  if (!addFix(recorder, body)) return false;
  finish(recorder, body);
  return true;
}

bool tagWaitsForMean(const Recorder& recorder) {
  return recorder.devices.average >= 2 && recorder.state.tag.pending &&
         recorder.state.quality.averaged.count == 0;
}

void cancelAveraging(Recorder& recorder) {
  FixQualityState& q = recorder.state.quality;
  if (!q.averaging) return;
  q.averaging = false;
  q.averagedLatitudes.clear();
  q.averagedLongitudes.clear();
  recorder.noticeLine.clear(Notice::averaging);
}

}  // namespace fixlog
