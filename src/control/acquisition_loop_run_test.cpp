#include <gtest/gtest.h>

#include <algorithm>

#include "acquisition/acquisition_loop.h"
#include "console/keys.h"
#include "control/program.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

std::string gll(const std::string& body) {
  return "$GPGLL," + body + ",,A*3C";  // no time of its own: the time sentence stamps it
}
std::string zda(const std::string& body) {
  return "$GPZDA," + body + "*7E";
}

// Answers the start-up questions: interval, file name, decimal degrees, header.
void answer(RecorderHarness& h, const std::string& interval, const std::string& decimal,
            const std::string& header = "") {
  h.keys.type(interval + "\r" + "survey\r" + decimal + "\r" + header + "\r");
}

std::string run(RecorderHarness& h) {
  runPhases(h.recorder, ProgramPhase::recordingSetup);
  return h.files.contents("SURVEY.000");
}

class AcquisitionTest : public ::testing::Test {
 protected:
  void answer(const std::string& interval, const std::string& decimal,
              const std::string& header = "") {
    fixlog::answer(h, interval, decimal, header);
  }
  std::string run() { return fixlog::run(h); }

  RecorderHarness h;
};

// Three positions, one in each pair of hemispheres and one with unpadded
// degrees, each with its own hour offset, in both output forms.
TEST(Acquisition, RecordsThreePositionsWithTheirLocalTimesInBothForms) {
  struct Case {
    const char* position;
    const char* time;
    const char* offset;
    const char* degreesMinutes;
    const char* decimal;
  };
  const Case cases[] = {
      {"4823.517,N,12327.864,W", "184503.00,21,12,1995,00,00", "-8", "4823.517 -12327.864 104503",
       "48.39195 -123.46440 104503"},
      {"3352.104,S,15112.733,E", "075932.00,21,12,1995,00,00", "10", "-3352.104 15112.733 175932",
       "-33.86840 151.21222 175932"},
      {"0512.250,S,00836.500,W", "120001.00,01,01,1996,00,00", "0", "- 512.250 -  836.500 120001",
       "- 5.20417 -  8.60833 120001"},
  };
  for (const Case& c : cases) {
    for (bool decimal : {false, true}) {
      RecorderHarness h;
      h.recorder.config.hourOffset = c.offset;
      answer(h, "1", decimal ? "Y" : "N");
      // The entry line is never recorded; the first fix goes with the second
      // onto the first line, so the third fix is a record on its own line.
      h.receiver.lines({gll(c.position), gll(c.position), zda(c.time), gll(c.position), zda(c.time),
                        gll(c.position), zda(c.time)});
      std::string file = run(h);
      std::string expected = decimal ? c.decimal : c.degreesMinutes;
      std::string group = expected.substr(0, expected.size() - 6);
      EXPECT_EQ(file,
                group + group + expected.substr(expected.size() - 6) + "\r\n" + expected + "\r\n")
          << c.position << (decimal ? " decimal" : " dm");
    }
  }
}

TEST_F(AcquisitionTest, FreshStartShowsDateAndTimeOnRowOneAndWritesNoTimeForTheFirstRecord) {
  answer("1", "N", "Harbour survey");
  h.receiver.lines({gll("4823.517,N,12327.864,W"), gll("4823.517,N,12327.864,W"),
                    zda("184503.00,21,12,1995,00,00")});
  std::string file = run();
  EXPECT_EQ(file, "Harbour survey\r\n4823.517 -12327.864 \r\n");
  // The clock was set to local time; the date stays the machine's.
  EXPECT_EQ(h.row(1).substr(57), "12-21-1995    10:45:03");
  EXPECT_EQ(h.row(10).substr(26, 26),
            "48\xf8"
            "23.517'N   123\xf8"
            "27.864'W");
  EXPECT_EQ(h.row(12).substr(26, 8), std::string(8, ' '));
}

TEST_F(AcquisitionTest, LocalTimeFieldFromTheSecondTimeRecordOn) {
  answer("1", "N");
  h.receiver.lines({"$GPGGA,1", gll("4823.517,N,12327.864,W"), zda("184503.00,21,12,1995,00,00"),
                    gll("4823.517,N,12327.864,W"), zda("184504.00,21,12,1995,00,00")});
  run();
  EXPECT_EQ(h.row(12).substr(26, 8), "10:45:04");
}

TEST_F(AcquisitionTest, ReceiverWithoutTimeSentencesWritesEveryPositionOnOneLine) {
  answer("5", "N");
  for (int i = 0; i < 5; ++i) h.receiver.line(gll("4823.517,N,12327.864,W"));
  std::string file = run();
  std::string group = "4823.517 -12327.864 ";
  // The entry line is not recorded; the end of the input ends the line.
  EXPECT_EQ(file, group + group + group + group + "\r\n");
}

TEST_F(AcquisitionTest, ReceiverWithoutPositionsWritesTimeOnlyLinesEveryIntervalSentences) {
  h.recorder.config.intervalMode = 1;
  answer("3", "N");  // stays 3
  h.receiver.line(zda("100000.00,21,12,1995,00,00"));
  for (int s = 1; s <= 7; ++s)
    h.receiver.line(
        zda("1000" + std::string(s < 10 ? "0" : "") + std::to_string(s) + ".00,21,12,1995,00,00"));
  std::string file = run();
  // The first is the program's first time record (nothing written), the
  // second comes from the warm-up, then every third.
  EXPECT_EQ(file, "020002\r\n020005\r\n");
}

TEST_F(AcquisitionTest, RecordToneOnlyForTimeRecordsWhenSoundIsOn) {
  answer("1", "N");
  h.receiver.lines({gll("4823.517,N,12327.864,W"), gll("4823.517,N,12327.864,W"),
                    zda("184503.00,21,12,1995,00,00"), gll("4823.517,N,12327.864,W")});
  run();
  EXPECT_EQ(h.sink.hertzPlayed(), std::vector<int>{500});
}

TEST_F(AcquisitionTest, DataErrorWarningAfterEveryRecordOnceARecoveryHappened) {
  h.recorder.config.soundOn = "N";
  h.recorder.state.continuity.dataErrorSeen = true;
  answer("1", "N");
  // The line after the record gives the queued second tone its time to start.
  h.receiver.lines({gll("4823.517,N,12327.864,W"), gll("4823.517,N,12327.864,W"),
                    zda("184503.00,21,12,1995,00,00"), gll("4823.517,N,12327.864,W")});
  run();
  EXPECT_EQ(h.sink.hertzPlayed(), (std::vector<int>{800, 500}));
  EXPECT_EQ(h.row(16).substr(39), " *** Warning: Data Error ***");
  EXPECT_EQ(h.cell(16, 41).foreground, 30);
  EXPECT_EQ(h.cell(16, 41).background, 12);
}

// Ctrl+J, or an extended key whose scan code is 13, is part of the tag but must
// not break the record's line in the data file.
TEST_F(AcquisitionTest, ALineEndTypedIntoATagStaysOnTheRecordsLine) {
  answer("1", "N");
  const std::string position = gll("4823.517,N,12327.864,W");
  h.receiver.lines({position, zda("184502.00,21,12,1995,00,00")});
  h.receiver.then([this] {
    h.keys.type("A\nB");
    h.keys.press(std::string{'\0', '\r'});
    h.keys.press("\r");
  });
  h.receiver.lines({position, zda("184503.00,21,12,1995,00,00"), position,
                    zda("184504.00,21,12,1995,00,00"), position,
                    zda("184505.00,21,12,1995,00,00")});
  std::string file = run();
  EXPECT_NE(file.find("A B\x00 \r\n"), std::string::npos) << file;
  for (size_t at = file.find_first_of("\r\n"); at != std::string::npos;
       at = file.find_first_of("\r\n", at + 2)) {
    ASSERT_EQ(file.compare(at, 2, "\r\n"), 0) << "a line split at byte " << at << ": " << file;
  }
}

TEST_F(AcquisitionTest, PlainRecordAfterATaggedOneClearsTheTaggingNotice) {
  answer("1", "N");
  const std::string position = gll("4823.517,N,12327.864,W");
  h.receiver.lines({position, zda("184502.00,21,12,1995,00,00")});
  h.receiver.then([this] { h.keys.press("\r"); });  // read after the next position
  h.receiver.lines({position, zda("184503.00,21,12,1995,00,00")});
  h.receiver.then([this] {
    EXPECT_EQ(h.row(14).substr(26, 6), "Tag 1 ");
    EXPECT_EQ(h.row(19).substr(48), "-> Tagging record <-");
  });
  h.receiver.lines({position, zda("184504.00,21,12,1995,00,00")});
  std::string file = run();
  EXPECT_EQ(file, "4823.517 -12327.864 104503 Tag 1\r\n4823.517 -12327.864 104504\r\n");
  EXPECT_EQ(h.row(14).substr(26, 40), std::string(40, ' '));
  // The blanks that run past column 80 take the notice away with them.
  EXPECT_EQ(h.row(19), "");
  EXPECT_EQ(h.cell(19, 49).foreground, 7);
}

TEST_F(AcquisitionTest, ClockDisplayedOnRowOneOncePerRecognisedSentence) {
  answer("1", "N");
  h.receiver.lines({gll("4823.517,N,12327.864,W")});
  h.receiver.then([this] { h.time.setLocal(1995, 12, 21, 10, 0, 7); });
  h.receiver.lines({"$GPGSV,3,1", "$GPGSA,A"});
  run();
  // The pass that got its sentence shows the clock of its own start.
  EXPECT_EQ(h.row(1).substr(71), "10:00:00");
}

// What the data file had been handed when a pass ended.
struct AfterPass {
  std::vector<std::string> newWrites;  // the writes this pass made, in order
  std::string onDisk;
  std::vector<size_t> syncPoints;
};

TEST_F(AcquisitionTest, EachPassHandsItsItemsToTheFileInOneWrite) {
  answer("1", "N", "Harbour survey");
  std::vector<AfterPass> passes;
  size_t seen = 0;
  // Runs when the next sentence is read, so after the pass before it.
  auto endOfPass = [&] {
    h.receiver.then([&] {
      auto record = h.files.lastOpened("SURVEY.000");
      ASSERT_NE(record, nullptr);
      passes.push_back({{record->writes.begin() + static_cast<long>(seen), record->writes.end()},
                        h.files.contents("SURVEY.000"),
                        record->syncPoints});
      seen = record->writes.size();
    });
  };
  const std::string south = gll("3352.104,S,12327.864,W");
  endOfPass();             // set-up: the header line
  h.receiver.line(south);  // the entry line: only its kind is used
  for (const std::string& line :
       {south, zda("184503.00,21,12,1995,00,00"), south, zda("184504.00,21,12,1995,00,00")}) {
    h.receiver.line(line);
    endOfPass();
  }
  h.receiver.then([this] { h.keys.press("\r"); });  // tags the next record
  for (const std::string& line : {south, zda("184505.00,21,12,1995,00,00")}) {
    h.receiver.line(line);
    endOfPass();
  }
  h.receiver.lines({"$GPGSV,3,1", south, zda("184506.00,21,12,1995,00,00")});
  endOfPass();
  run();

  const std::string header = "Harbour survey\r\n";
  const std::string group = "-3352.104 -12327.864 ";
  const std::string first = header + group;  // the first time record writes no time
  const std::string second = first + group + "104504\r\n";
  const std::string tagged = second + group + "104505 Tag 1\r\n";
  const std::vector<AfterPass> expected = {
      {{header}, header, {16}},
      {{group}, first, {16}},
      {{}, first, {16}},
      {{group}, first + group, {16}},
      {{"104504\r\n"}, second, {16, second.size()}},
      {{group}, second + group, {16, second.size()}},
      {{"104505 Tag 1\r\n"}, tagged, {16, second.size(), tagged.size()}},
      // A dropped sentence is no pass of its own; the next two are.
      {{group, "104506\r\n"},
       tagged + group + "104506\r\n",
       {16, second.size(), tagged.size(), tagged.size() + group.size() + 8}},
  };
  ASSERT_EQ(passes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(passes[i].newWrites, expected[i].newWrites) << "pass " << i;
    EXPECT_EQ(passes[i].onDisk, expected[i].onDisk) << "pass " << i;
    EXPECT_EQ(passes[i].syncPoints, expected[i].syncPoints) << "pass " << i;
  }
}

TEST_F(AcquisitionTest, TaggedFirstRecordAfterRotationWritesTheTagAndLineEndInOneWrite) {
  answer("1", "N");
  h.recorder.state.sampling.skipNextTimeWrite = true;  // as rotation leaves it
  h.receiver.then([this] { h.keys.press("\r"); });
  h.receiver.lines({kPosition, kPosition, zdaAt("184503")});
  run();
  auto record = h.files.lastOpened("SURVEY.000");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->writes, (std::vector<std::string>{kGroup, "Tag 1\r\n"}));
  EXPECT_EQ(record->syncPoints, (std::vector<size_t>{kGroup.size() + 7}));
}

TEST_F(AcquisitionTest, AFullDiskKeepsWhatFitOfThePassAndContinuesInTheNextFile) {
  h.recorder.devices.quality = false;  // the room counted is the data file's alone
  answer("1", "N");
  h.receiver.lines({kPosition, kPosition, zdaAt("184503")});
  // Room for half of the next group.
  h.receiver.then([this] { h.files.failWritesAfter(10); });
  h.receiver.line(kPosition);
  h.receiver.then([this] { h.files.failWritesAfter(std::nullopt); });
  h.receiver.lines({kPosition, kPosition, kPosition, zdaAt("184505")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup.substr(0, 10));
  EXPECT_TRUE(h.recorder.state.continuity.dataErrorSeen);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "104505\r\n");
}

TEST_F(AcquisitionTest, AFailingSyncAtTheLineEndLeavesTheWholeLineWritten) {
  h.recorder.devices.quality = false;  // the sync that fails is the data file's
  answer("1", "N");
  h.receiver.lines({kPosition, kPosition, zdaAt("184503"), kPosition});
  h.receiver.then([this] { h.files.failNextSync(failure::kDiskFull); });
  h.receiver.lines({zdaAt("184504"), kPosition, kPosition, kPosition, zdaAt("184505")});
  run();
  EXPECT_EQ(h.files.contents("SURVEY.000"), kGroup + kGroup + "104504\r\n");
  EXPECT_TRUE(h.recorder.state.continuity.dataErrorSeen);
  EXPECT_EQ(h.files.contents("SURVEY.001"), kGroup + kGroup + "104505\r\n");
}

// A receiver that goes quiet: the passes go on once a second, so the clock
// moves, row 17 counts the silence from its fifth second (when the log notes
// its start), and the next line clears it and logs its length.
TEST_F(AcquisitionTest, ASilenceKeepsTheClockRunningAndIsCountedThenLogged) {
  h.recorder.devices.com1 = "/dev/ttyUSB0";
  answer("1", "N");
  h.receiver.lines({kPosition, kPosition, zdaAt("180010")});
  h.receiver.then([this] { EXPECT_EQ(h.row(1).substr(71), "10:00:10"); });
  h.receiver.silence(4'000'000);
  h.receiver.then([this] { EXPECT_EQ(h.row(17), "") << "counted before five seconds"; });
  h.receiver.silence(8'000'000);
  h.receiver.then([this] {
    EXPECT_EQ(h.row(1).substr(71), "10:00:22");
    EXPECT_EQ(h.row(17), "No data from COM1 (/dev/ttyUSB0) for 11 s");
  });
  h.receiver.lines({kPosition});
  h.receiver.then([this] { EXPECT_EQ(h.row(17), ""); });
  h.receiver.lines({zdaAt("180023")});
  run();
  const auto events = h.logSink.events();
  const auto start =
      std::find(events.begin(), events.end(), "silence no data from COM1 (/dev/ttyUSB0) for 5 s");
  EXPECT_NE(start, events.end());
  EXPECT_NE(std::find(start, events.end(), "silent COM1 for 12 s"), events.end());
}

TEST_F(AcquisitionTest, ANameTooLongForRow17LeavesTheDeviceOut) {
  h.recorder.devices.com1 = "/dev/serial/by-id/" + std::string(70, 'x');
  answer("1", "N");
  h.receiver.lines({kPosition, kPosition, zdaAt("180010")});
  h.receiver.silence(7'000'000);
  h.receiver.then([this] { EXPECT_EQ(h.row(17), "No data from COM1 for 6 s"); });
  h.receiver.lines({kPosition});
  run();
}

// The pause closes the port: its length is no silence of the receiver's.
TEST_F(AcquisitionTest, APauseIsNoSilence) {
  answer("1", "N");
  h.receiver.lines({kPosition, kPosition, zdaAt("180010")});
  h.receiver.withNextLine([this] {
    h.keys.press(keys::single(keys::kCtrlP));
    h.keys.pressAt(h.time, h.time.monotonicMicros() + 30'000'000, keys::single(keys::kCtrlP));
  });
  h.receiver.lines({kPosition});
  h.receiver.silence(2'000'000);
  h.receiver.then([this] { EXPECT_EQ(h.row(17), ""); });
  h.receiver.lines({zdaAt("180050")});
  run();
  for (const std::string& event : h.logSink.events()) EXPECT_FALSE(event.starts_with("silent"));
}

}  // namespace
}  // namespace fixlog

namespace fixlog {
namespace {

std::string gllAt(const std::string& hhmmss) {
  return "$GPGLL,4823.517,N,12327.864,W," + hhmmss + ".00,A,A*6B";
}
const std::string kColdGll = "$GPGLL,,,,,,V,N*64";

// A receiver that sends its time sentence before the GLL of each epoch: the
// line of epoch t is completed by the time sentence of epoch t+1.
TEST(RecordStamp, ARecordTakesItsPositionsOwnTime) {
  struct Case {
    RecordStamp stamp;
    const char* hourOffset;
    std::string (*gll)(const std::string&);
    const char* times;  // the two records' time fields
  };
  const auto timeless = [](const std::string&) { return kPosition; };
  const Case cases[] = {
      {RecordStamp::position, "-8", gllAt, "104501104502"},
      {RecordStamp::position, "10", gllAt, "044501044502"},
      {RecordStamp::position, "5.5", gllAt, "001501001502"},  // the time record's own rule
      {RecordStamp::sentence, "-8", gllAt, "104502104503"},
      {RecordStamp::position, "-8", timeless, "104502104503"},  // a GLL without its time
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.recordStamp = c.stamp;
    h.recorder.config.hourOffset = c.hourOffset;
    answer(h, "1", "N");
    h.receiver.lines({zdaAt("184500"), c.gll("184500"), zdaAt("184501"), c.gll("184501"),
                      zdaAt("184502"), c.gll("184502"), zdaAt("184503")});
    const std::string times = c.times;
    EXPECT_EQ(run(h),
              kGroup + kGroup + times.substr(0, 6) + "\r\n" + kGroup + times.substr(6) + "\r\n")
        << c.hourOffset << " " << c.times;
  }
}

// A tagged record, the program's first (its time with colons) or a later one.
TEST(RecordStamp, ATaggedRecordTakesItsPositionsOwnTimeInTheSameForm) {
  struct Case {
    RecordStamp stamp;
    bool first;
    std::string file;
  };
  const Case cases[] = {
      {RecordStamp::position, true, kGroup + "10:45:00 BUOY 7\r\n"},
      {RecordStamp::sentence, true, kGroup + "10:45:01 BUOY 7\r\n"},
      {RecordStamp::position, false, kGroup + kGroup + "104501 BUOY 7\r\n"},
      {RecordStamp::sentence, false, kGroup + kGroup + "104502 BUOY 7\r\n"},
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.recordStamp = c.stamp;
    answer(h, "1", "N");
    auto tag = [&h] {
      h.recorder.state.tag.message = "BUOY 7";
      h.recorder.state.tag.pending = true;
    };
    h.receiver.lines({zdaAt("184500"), gllAt("184500")});
    if (c.first) {
      h.receiver.then(tag);
      h.receiver.line(zdaAt("184501"));
    } else {
      h.receiver.lines({zdaAt("184501"), gllAt("184501")});
      h.receiver.then(tag);
      h.receiver.line(zdaAt("184502"));
    }
    EXPECT_EQ(run(h), c.file) << c.first;
  }
}

// The program's first time record writes nothing and leaves the line open: the
// record that ends it is its position's, at the position's own time.
TEST(RecordStamp, TheFirstLineHasItsPositionsTimeWhateverTimeRecordEndsIt) {
  RecorderHarness h;
  answer(h, "1", "N");
  h.receiver.lines({zdaAt("184500"), gllAt("184400"), zdaAt("184501"), zdaAt("184502")});
  EXPECT_EQ(run(h), kGroup + "104400\r\n");
}

TEST(PositionSentences, OnlyFixesArePositionsAndRowSeventeenSaysWhenNone) {
  struct Case {
    PositionSentences positions;
    std::vector<std::string> lines;
    std::string file;
    std::string row17;
  };
  const std::string zero = "   0.000     0.000 ";
  const Case cases[] = {
      {PositionSentences::fixes,
       {zdaAt("184500"), kColdGll, zdaAt("184501"), kColdGll, zdaAt("184502")},
       "104502\r\n",
       "No fix from the receiver"},
      {PositionSentences::fixes,
       {zdaAt("184500"), kColdGll, zdaAt("184501"), kPosition, zdaAt("184502")},
       kGroup + "104502\r\n",
       ""},
      {PositionSentences::fixes,
       {zdaAt("184500"), "$GPGLL,4823.517,N,12327.864,W,184501.00,V,N", zdaAt("184501"),
        "$GPGLL,36000.000,N,72000.000,E,184502.00,A,A", zdaAt("184502")},
       "104502\r\n",
       "No fix from the receiver"},
      {PositionSentences::all,
       {zdaAt("184500"), kColdGll, zdaAt("184501"), kColdGll, zdaAt("184502")},
       zero + zero + "104502\r\n",
       ""},
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.positionSentences = c.positions;
    answer(h, "1", "N");
    for (const std::string& line : c.lines) h.receiver.line(line);
    EXPECT_EQ(run(h), c.file) << c.lines[1];
    EXPECT_EQ(h.row(17), c.row17) << c.lines[1];
  }
}

TEST(TimeSentences, OnesWithoutATimeAndADateAreNoise) {
  for (const char* noise : {"$GPZDA,,,,,00,00", "$GPZDA,235960.00,31,12,2026,00,00", "$GPZDA,1845",
                            "$GPZDA,184501.00,00,12,1995,00,00"}) {
    RecorderHarness h;
    answer(h, "1", "N");
    h.receiver.lines({zdaAt("184500"), kPosition, noise, kPosition, zdaAt("184501"), noise,
                      kPosition, noise, zdaAt("184502")});
    EXPECT_EQ(run(h), kGroup + kGroup + kGroup + "104502\r\n") << noise;
    EXPECT_FALSE(h.files.exists("SURVEY.001")) << noise;
    EXPECT_FALSE(h.recorder.state.continuity.dataErrorSeen) << noise;
    EXPECT_EQ(h.clock.timeText(), "10:45:02") << noise;
  }
}

TEST(TimeSentences, AnRmcWithoutATimeOrADateIsNoise) {
  RecorderHarness h;
  h.recorder.timeSentence = TimeSentence::rmc;
  answer(h, "1", "N");
  h.receiver.lines({"$GPRMC,184500.00,A,,,,,,,211295,,,A", kPosition, "$GPRMC,,V,,,,,,,,,,N",
                    kPosition, "$GPRMC,184501.00,V,,,,,,,,,,N",
                    "$GPRMC,184501.00,A,4823.517,N,12327.864,W,0.0,0.0,211295,,,A", kPosition,
                    "$GPRMC,184502.00,A,4823.517,N,12327.864,W,0.0,0.0,211295,,,A"});
  EXPECT_EQ(run(h), kGroup + kGroup + kGroup + "104502\r\n");
  EXPECT_FALSE(h.files.exists("SURVEY.001"));
}

}  // namespace
}  // namespace fixlog
