#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "acquisition/sentence_intake.h"
#include "recorder/recorder.h"

namespace fixlog {

// AVERAGE = N: a tagged record's position is the mean of N fixes that meet
// the quality gate, the sampled one first. Meanwhile every position sentence
// is a fix for the mean and no time sentence is sampled; row 17 counts.

// Whether a mean is being gathered.
bool averagingPoint(const FixQualityState& quality);
// For a sampled, admitted GLL: starts a mean when AVERAGE is set and a tag is
// pending, taking this fix as its first. True when it did.
bool startAveraging(Recorder& recorder, std::string_view gllBody);
// One recognised sentence while a mean is gathered. When the last fix has
// come, writes the mean's position group and returns true: the next time
// sentence then completes the tagged record.
bool averagePass(Recorder& recorder, SentenceKind kind, std::string_view body);
// With AVERAGE on, a tag that became pending after its record's position was
// written waits for the next record, whose position is then a mean.
bool tagWaitsForMean(const DeviceSettings& devices, const FixQualityState& quality,
                     const TagEditorState& tag);
// A loop entry drops a mean that was not finished; the tag stays pending.
void cancelAveraging(FixQualityState& quality, NoticeLine& notices);

// The arithmetic, apart from the recorder: exact decimal-degree texts in,
// the mean with two more decimals than the inputs out, and the sample
// standard deviations in metres north and east.
struct MeanPosition {
  std::string latitude, longitude;
  double sdNorthMetres = 0, sdEastMetres = 0;
};
MeanPosition meanOf(const std::vector<std::string>& latitudes,
                    const std::vector<std::string>& longitudes);
// Signed decimal degrees as the GLL fields of the same place ("4823.5171234,N,12327.8641200,W").
std::string gllFieldsOf(const std::string& latitude, const std::string& longitude);

}  // namespace fixlog
