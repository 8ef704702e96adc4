#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/quality_record.h"
#include "console/keys.h"
#include "control/program.h"
#include "recorder/notice_line.h"
#include "recorder/quality_file.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

const std::string kHeader = std::string(kQualityHeader) + "\r\n";

std::string gga(const std::string& time, const std::string& quality, const std::string& hdop) {
  return "$GNGGA," + time + ",4823.51712,N,12327.86412,W," + quality + ",14," + hdop +
         ",12.3,M,-17.0,M,1.5,0123*00";
}
std::string gll(const std::string& time, const std::string& minutes = "23.51712") {
  return "$GNGLL,48" + minutes + ",N,12327.86412,W," + time + ",A,D*00";
}
const std::string kGsa = "$GNGSA,A,3,02,05,07,,,,,,,,,,1.3,0.7,1.1*00";

class QualityRecordTest : public ::testing::Test {
 protected:
  void answer(const std::string& header = "") { h.keys.type("1\rsurvey\rN\r" + header + "\r"); }
  void run() { runPhases(h.recorder, ProgramPhase::recordingSetup); }
  std::string quality(const std::string& name = "SURVEY.000.csv") const {
    return h.files.contents(name);
  }
  RecorderHarness h;
};

// One row a record line, the line's own number, the values of its epoch only.
TEST_F(QualityRecordTest, ARowForEveryRecordLineWithTheValuesOfItsEpoch) {
  answer();
  h.receiver.line(kPosition);  // the entry line
  h.receiver.lines({gga("184500.00", "4", "0.7"), gll("184500.00"), kGsa, zdaAt("184500")});
  h.receiver.lines({gga("184501.00", "4", "0.7"), gll("184501.00"), kGsa,
                    "$GNGST,184501.00,0.5,0.02,0.01,45,0.010,0.007,0.020*00", zdaAt("184501")});
  // The next epoch brings no GSA and no GST: its row has none, not the last one's.
  h.receiver.then([this] { h.keys.press("\r"); });
  h.receiver.lines({gga("184502.00", "5", "1.2"), gll("184502.00", "23.5171234"), zdaAt("184502")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"),
            kGroup + kGroup + "104501\r\n" + kGroup + "104502 Tag 1\r\n");
  EXPECT_EQ(quality(), kHeader +
                           "1,1995-12-21,18:45:00.00,48.391952000,-123.464402000,4,A,D,3,14,0.7,"
                           "1.3,1.1,12.3,-17.0,1.5,0123,,,,,,,\r\n"
                           "1,1995-12-21,18:45:01.00,48.391952000,-123.464402000,4,A,D,3,14,0.7,"
                           "1.3,1.1,12.3,-17.0,1.5,0123,0.010,0.007,0.020,,,,\r\n"
                           "2,1995-12-21,18:45:02.00,48.39195205667,-123.464402000,5,A,D,,14,"
                           "1.2,,,12.3,-17.0,1.5,0123,,,,Tag 1,,,\r\n");
}

// Receivers that send GST after the time sentence: the row waits for the
// rest of its epoch, and takes nothing of the next one.
TEST_F(QualityRecordTest, AGstAfterTheTimeSentenceStillJoinsItsEpochsRow) {
  answer();
  h.receiver.line(kPosition);
  for (const char* t : {"184500", "184501", "184502"}) {
    const std::string time = std::string(t) + ".00";
    h.receiver.lines({gga(time, "2", "1.2"), gll(time), kGsa, zdaAt(t),
                      "$GPGST," + time + ",16.1,22.2,10.2,2.0,0.4,0." + t[5] + ",1.4*00"});
  }
  run();
  const std::string rows = quality();
  EXPECT_NE(rows.find("\r\n1,1995-12-21,18:45:01.00,48.391952000,-123.464402000,2,A,D,3,14,0.7,"
                      "1.3,1.1,12.3,-17.0,1.5,0123,0.4,0.1,1.4,,,,\r\n"
                      "2,1995-12-21,18:45:02.00,48.391952000,-123.464402000,2,A,D,3,14,0.7,1.3,"
                      "1.1,12.3,-17.0,1.5,0123,0.4,0.2,1.4,,,,\r\n"),
            std::string::npos)
      << rows;
}

// A row reaches the file in the pass of its line end, before the receiver
// says anything more; ten records a second cost one quality sync a second.
TEST_F(QualityRecordTest, TheRowIsWrittenWithItsLineEndAndSyncedOnceASecond) {
  answer();
  h.receiver.line(kPosition);
  h.receiver.lines({gga("184500.00", "4", "0.7"), gll("184500.00"), zdaAt("184500")});
  h.receiver.lines(
      {gga("184500.50", "4", "0.7"), gll("184500.50"), "$GPZDA,184500.50,21,12,1995,00,00"});
  h.receiver.then([this] {
    EXPECT_NE(quality().find("\r\n1,1995-12-21,18:45:00.50,"), std::string::npos) << quality();
  });
  for (int tenth = 1; tenth <= 20; ++tenth) {
    const std::string t =
        "1845" + std::to_string(tenth / 10 + 10) + "." + std::to_string(tenth % 10);
    h.receiver.then([this] { h.time.advance(100'000); });
    h.receiver.lines({gll(t), "$GPZDA," + t + ",21,12,1995,00,00*00"});
  }
  run();
  const auto record = h.files.lastOpened("SURVEY.000.csv");
  ASSERT_TRUE(record);
  // 22 rows (the first line has two groups) over two seconds: the first
  // sync, one a second after it, the close's.
  const std::string rows = quality();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 23);
  EXPECT_LE(record->syncPoints.size(), 4u);
  EXPECT_EQ(record->syncPoints.back(), rows.size());
  const auto data = h.files.lastOpened("SURVEY.000");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->syncPoints.size(), 21u);  // the data file: one a line
}

// The GST sent after the time sentence reaches the last row before a
// rotation too: that file stays open for it until its epoch ends.
TEST_F(QualityRecordTest, AGstAfterTheTimeSentenceReachesTheLastRowBeforeARotation) {
  answer();
  h.recorder.config.rotationMinutes = 1;
  h.receiver.line(kPosition);
  for (const char* t : {"182958", "182959", "183000", "183001"}) {
    const std::string time = std::string(t) + ".00";
    h.receiver.lines({gga(time, "2", "1.2"), gll(time), zdaAt(t),
                      "$GPGST," + time + ",16.1,22.2,10.2,2.0,0.4,0." + t[5] + ",1.4*00"});
  }
  run();
  ASSERT_TRUE(h.files.exists("SURVEY.001"));
  const std::string rows = quality();
  const std::string last = rows.substr(rows.rfind("\r\n", rows.size() - 3) + 2);
  EXPECT_TRUE(last.starts_with("2,1995-12-21,18:30:00.00,")) << rows;
  EXPECT_TRUE(last.ends_with(",0.4,0.0,1.4,,,,\r\n")) << rows;
  EXPECT_FALSE(h.files.lastOpened("SURVEY.000.csv")->open);
  EXPECT_EQ(quality("SURVEY.001.csv").find("18:30:00"), std::string::npos);
}

TEST_F(QualityRecordTest, RowsCountTheHeaderLineAndFollowTheFileAcrossRotation) {
  answer("Harbour");
  h.recorder.config.rotationMinutes = 1;
  h.receiver.line(kPosition);
  // The clock follows the receiver; the file begun at 10:29 rotates at 10:30.
  for (const char* t : {"182958", "182959", "183000", "183001", "183002", "183003"}) {
    h.receiver.lines({gll(std::string(t) + ".00"), zdaAt(t)});
  }
  run();
  // No GGA at all: the quality fields are empty, the position is still exact.
  // The first record line holds two groups, each with its row and its time.
  const std::string rows =
      "2,1995-12-21,18:29:58.00,48.391952000,-123.464402000,,A,D,,,,,,,,,,,,,,,,\r\n"
      "2,1995-12-21,18:29:59.00,48.391952000,-123.464402000,,A,D,,,,,,,,,,,,,,,,\r\n";
  EXPECT_EQ(quality().substr(0, kHeader.size() + rows.size()), kHeader + rows);
  ASSERT_TRUE(h.files.exists("SURVEY.001"));
  const std::string next = quality("SURVEY.001.csv");
  EXPECT_EQ(next.substr(0, kHeader.size() + 2), kHeader + "1,") << next;
}

// Every group has its row, timed by its own GLL: with RMC as the time
// sentence sent before the GLL, a record is a GLL and the next epoch's RMC,
// and the row still says when the position was taken, not the RMC's second.
TEST_F(QualityRecordTest, EveryGroupIsTimedByItsOwnPosition) {
  answer();
  h.recorder.timeSentence = TimeSentence::rmc;
  const auto rmc = [](const std::string& t) {
    return "$GPRMC," + t + ",A,4823.517,N,12327.864,W,0.4,93.1,211295,,,A*00";
  };
  h.receiver.line(kPosition);
  for (const char* t : {"184500.20", "184501.20", "184502.20", "184503.20"}) {
    h.receiver.lines({rmc(t), gga(t, "4", "0.7"), gll(t)});
  }
  h.receiver.line(rmc("184504.20"));
  run();
  const std::string rows = quality();
  // The first RMC is the program's first time record, before any position:
  // each line is then a GLL and the next second's RMC.
  std::string expected = kHeader;
  for (int line = 1; line <= 4; ++line) {
    expected += std::to_string(line) + ",1995-12-21,18:45:0" + std::to_string(line - 1) +
                ".20,48.391952000,-123.464402000,4,A,D,,14,0.7,,,12.3,-17.0,1.5,0123,,,,,,,\r\n";
  }
  EXPECT_EQ(rows, expected);
}

// A line a pause ends has its group's row; so has a group whose line never
// ends (a device error): its row is in the file the group is in.
TEST_F(QualityRecordTest, LinesWithoutATimeStillHaveTheirRows) {
  answer();
  h.receiver.line(kPosition);
  h.receiver.lines({gll("184500.00"), zdaAt("184500"), gll("184501.00"), zdaAt("184501")});
  h.receiver.withNextLine([this] {
    h.keys.press(keys::single(keys::kCtrlP));
    h.keys.press(keys::single(keys::kCtrlP));
  });
  h.receiver.lines({gll("184502.00"), zdaAt("184502"), gll("184503.00")});
  h.receiver.fail(failure::kDeviceIoError, "read COM1", "unplugged");
  h.receiver.lines({kPosition, gll("184510.00"), zdaAt("184510")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"),
            kGroup + kGroup + "104501\r\n" + kGroup + "\r\n104502\r\n" + kGroup);
  const std::string rows = quality();
  EXPECT_NE(rows.find("\r\n2,1995-12-21,18:45:02.00,48.39"), std::string::npos) << rows;  // paused
  EXPECT_NE(rows.find("\r\n4,1995-12-21,18:45:03.00,48.39"), std::string::npos) << rows;  // no end
  EXPECT_EQ(quality("SURVEY.001.csv").find("18:45:03"), std::string::npos);
}

// A receiver without time sentences puts every position on one line: the
// earlier groups' rows go as the next group comes, so none waits in memory.
TEST_F(QualityRecordTest, ALineThatNeverEndsHoldsOneRowAtMost) {
  answer();
  h.receiver.line(kPosition);
  for (const char* t : {"184500.00", "184501.00", "184502.00", "184503.00"}) {
    h.receiver.line(gll(t));
  }
  h.receiver.then([this] {
    EXPECT_EQ(h.recorder.state.quality.heldRows.size(), 1u);
    const std::string rows = quality();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;  // header and three
  });
  h.receiver.line(gll("184504.00"));
  run();
  const std::string rows = quality();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 6) << rows;  // the last at the end
}

TEST_F(QualityRecordTest, QualityOffWritesNoQualityFile) {
  answer();
  h.recorder.devices.quality = false;
  h.receiver.lines(
      {kPosition, gll("184500.00"), zdaAt("184500"), gll("184501.00"), zdaAt("184501")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104501\r\n");
  EXPECT_FALSE(h.files.exists("SURVEY.000.csv"));
}

// A quality file that cannot be written costs its rows, never a record.
TEST_F(QualityRecordTest, AFailingQualityFileIsGivenUpAndRecordingGoesOn) {
  answer();
  h.files.failCreate("SURVEY.000.csv", failure::kPermissionDenied);
  h.receiver.lines(
      {kPosition, gll("184500.00"), zdaAt("184500"), gll("184501.00"), zdaAt("184501")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104501\r\n");
  EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen);
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "quality SURVEY.000.csv: Permission denied; no more quality rows for this "
                      "data file"),
            events.end());
}

// A tag waiting for a good enough fix holds no key back from ^P and ^Z: the
// pause comes at once (the tag still waits after it), then ^Z ends the program
// and the log says the tag was dropped. Row 10 shows each fix meanwhile.
TEST_F(QualityRecordTest, CtrlPAndCtrlZActWhileATagWaitsForTheGate) {
  answer();
  h.recorder.devices.minFix = FixLevel::rtkFixed;
  h.receiver.line(kPosition);
  h.receiver.lines({gga("184500.00", "4", "0.7"), gll("184500.00"), zdaAt("184500")});
  h.receiver.then([this] { h.keys.type("BUOY\r"); });
  h.receiver.lines({gga("184501.00", "5", "1.2"), gll("184501.00"), zdaAt("184501")});
  h.receiver.then([this] {
    EXPECT_TRUE(h.recorder.state.tag.pending);
    EXPECT_EQ(h.row(10).substr(26, 30),
              "48\xf8"
              "23.51712'N   123\xf8"
              "27.86412'W");
    h.keys.press(keys::single(keys::kCtrlP));
    h.keys.press("X");  // held for after the tag
    h.keys.pressAt(h.time, h.time.monotonicMicros() + 1'000'000, keys::single(keys::kCtrlP));
  });
  h.receiver.lines({gga("184502.00", "5", "1.2"), gll("184502.00", "23.51799"), zdaAt("184502")});
  h.receiver.then([this] {
    EXPECT_EQ(h.receiver.closes, 1);  // the pause came
    EXPECT_TRUE(h.recorder.state.tag.pending);
    EXPECT_EQ(h.row(10).substr(26, 11),
              "48\xf8"
              "23.51799");
    h.keys.press(keys::single(keys::kCtrlZ));
  });
  h.receiver.lines({gga("184503.00", "5", "1.2"), gll("184503.00"), zdaAt("184503")});
  h.receiver.lines({gga("184504.00", "5", "1.2"), gll("184504.00"), zdaAt("184504")});
  run();
  EXPECT_EQ(h.receiver.stepsLeft(), 6u) << "^Z waited for a sentence";
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "tag \"BUOY\" dropped: Ctrl+Z while it waited for a good enough fix"),
            events.end());
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + "\r\n");  // the pause's line end
}

// A stop signal while the tag waits: the program ends at once, and says so.
TEST_F(QualityRecordTest, AStopWhileATagWaitsForTheGateSaysTheTagWasDropped) {
  answer();
  h.recorder.devices.minFix = FixLevel::rtkFixed;
  h.receiver.line(kPosition);
  h.receiver.then([this] { h.keys.type("BUOY\r"); });
  h.receiver.lines({gga("184501.00", "5", "1.2"), gll("184501.00"), zdaAt("184501")});
  h.receiver.then([this] { h.interrupts.requestStop(); });
  h.receiver.lines({gga("184502.00", "5", "1.2"), gll("184502.00"), zdaAt("184502")});
  run();
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "tag \"BUOY\" dropped: the program ended before its record was made"),
            events.end());
}

TEST_F(QualityRecordTest, TheCurrentFixIsShownOnRow17) {
  answer();
  h.receiver.line(kPosition);
  h.receiver.lines({gga("184500.00", "4", "0.7"), gll("184500.00"), zdaAt("184500")});
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17), "RTK fixed  14 sats  HDOP 0.7");
    EXPECT_EQ(h.cell(17, 1).foreground, kLightGreen);
  });
  h.receiver.lines({gga("184501.00", "2", "1.1"), kGsa});
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17), "DGPS  14 sats  HDOP 0.7");
    EXPECT_EQ(h.cell(17, 1).foreground, kLightCyan);
  });
  h.receiver.line(zdaAt("184501"));
  run();
}

// MINFIX holds records back until the fix is good enough: row 17 says what
// for, the event log notes the wait and its length, the time sentences wait too.
TEST_F(QualityRecordTest, TheGateWritesOnlyRecordsWhoseFixMeetsIt) {
  answer();
  h.recorder.devices.minFix = FixLevel::rtkFixed;
  h.receiver.line(kPosition);
  h.receiver.lines({gga("184500.00", "5", "1.2"), gll("184500.00"), zdaAt("184500")});
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17), "Waiting for RTK fixed (now float, HDOP 1.2)");
    h.time.advance(3'000'000);
  });
  h.receiver.lines({gga("184501.00", "5", "1.2"), gll("184501.00"), zdaAt("184501")});
  h.receiver.lines({gga("184502.00", "4", "0.7"), gll("184502.00"), zdaAt("184502")});
  h.receiver.then([this] { EXPECT_EQ(h.row(17), "RTK fixed  14 sats  HDOP 0.7"); });
  h.receiver.lines({gga("184503.00", "4", "0.7"), gll("184503.00"), zdaAt("184503")});
  run();
  // Only the fixed epochs' positions; the first time record writes no time.
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104503\r\n");
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "quality Waiting for RTK fixed (now float, HDOP 1.2)"),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "quality fix good enough after 3.0 s"),
            events.end());
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::waitingForQuality));
}

}  // namespace
}  // namespace fixlog
