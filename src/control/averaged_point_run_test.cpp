#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/averaged_point.h"
#include "control/program.h"
#include "recorder/notice_line.h"
#include "recorder/quality_file.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

std::string gll(const std::string& minutes, const std::string& time) {
  return "$GPGLL,48" + minutes + ",N,12327.86412,W," + time + ",A,D*00";
}
std::string gga(const std::string& time, const std::string& quality) {
  return "$GPGGA," + time + ",4823.5,N,12327.8,W," + quality + ",12,0.8,12.3,M,-17.0,M,,*00";
}

// A tagged record with AVERAGE = 3: the record in progress when the tag
// came ends plain, and the tagged one is the mean of the next three fixes that
// meet the gate (not the float ones between), in the data file's mask, and
// with every digit, the count and the spread in the quality row.
TEST(AveragedPointRecord, ATaggedRecordIsTheMeanOfTheNextFixes) {
  RecorderHarness h;
  h.recorder.devices.average = 3;
  h.recorder.devices.minFix = FixLevel::rtkFixed;
  h.keys.type("1\rsurvey\rY\r\r");
  h.receiver.line(kPosition);
  auto epoch = [&h](const char* t, const char* quality, const char* minutes) {
    h.receiver.lines(
        {gga(std::string(t) + ".00", quality), gll(minutes, std::string(t) + ".00"), zdaAt(t)});
  };
  epoch("184500", "4", "23.5170");
  epoch("184501", "4", "23.5170");
  // Typed as the position arrives, so it is taken after the position and
  // before its time. The receiver's clock ran on meanwhile, and so did ours.
  h.receiver.then([&h] { h.time.advance(9'000'000); });
  h.receiver.line(gga("184510.00", "4"));
  h.receiver.withNextLine([&h] { h.keys.press("\r"); });
  h.receiver.lines({gll("23.5170", "184510.00"), zdaAt("184510")});
  epoch("184511", "5", "23.9999");
  epoch("184512", "4", "23.5180");
  h.receiver.then([&h] { EXPECT_EQ(h.row(17), "Averaging Tag 1: 1/3"); });
  epoch("184513", "5", "23.9999");
  h.receiver.then([&h] { EXPECT_EQ(h.row(17), "Waiting for RTK fixed (now float, HDOP 0.8)"); });
  epoch("184514", "4", "23.5202");
  h.receiver.then([&h] {
    EXPECT_EQ(h.row(17), "Averaging Tag 1: 2/3");
    EXPECT_EQ(h.row(19).substr(48), "-> Tagging record <-");
  });
  epoch("184515", "4", "23.5170");
  epoch("184516", "4", "23.5170");
  runPhases(h.recorder, ProgramPhase::recordingSetup);

  const std::string data = h.files.contents("SURVEY.000");
  EXPECT_NE(data.find("\r\n48.39195 -123.46440 104510\r\n48.39197 -123.46440 104515 Tag 1\r\n"
                      "48.39195 -123.46440 104516\r\n"),
            std::string::npos)
      << data;
  const std::string rows = h.files.contents("SURVEY.000.csv");
  EXPECT_NE(rows.find(",18:45:15.00,48.39197333333,-123.46440200000,4,A,D,,12,0.8,,,12.3,-17.0,,,"
                      ",,,Tag 1,3,3.0339,0.0000\r\n"),
            std::string::npos)
      << rows;
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::averaging));
}

}  // namespace
}  // namespace fixlog
