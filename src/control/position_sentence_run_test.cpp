#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/program.h"
#include "recorder/notice_line.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// A receiver's sentences at UTC 18:45:ss (ss may run past 59 into the next
// minutes), all at one position.
std::string utc(int s) {
  const int minute = 45 + s / 60, second = s % 60;
  return "18" + std::to_string(minute) + (second < 10 ? "0" : "") + std::to_string(second) + ".00";
}
std::string gllAt(int s) {
  return "$GPGLL,4823.517,N,12327.864,W," + utc(s) + ",A,A*6B";
}
std::string ggaAt(int s, const char* quality = "1") {
  return "$GPGGA," + utc(s) + ",4823.517,N,12327.864,W," + quality + ",08,1.0,12.0,M,-17.0,M,,*47";
}
std::string rmcAt(int s, const char* status = "A") {
  return "$GPRMC," + utc(s) + "," + status + ",4823.517,N,12327.864,W,0.4,93.1,211295,,,A*6B";
}
std::string gnsAt(int s, const char* modes = "AAN") {
  return "$GNGNS," + utc(s) + ",4823.517,N,12327.864,W," + modes + ",14,0.9,12.0,-17.0,,,V*00";
}
std::string zdaOf(int s) {
  return "$GPZDA," + utc(s) + ",21,12,1995,00,00*7E";
}

const std::string kGsv = "$GPGSV,3,1,12,01,40,083,46*70";

// A CSV line's fields (none of the quality file's is quoted here).
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

using Epoch = std::function<std::vector<std::string>(int)>;

class PositionSentenceTest : public ::testing::Test {
 protected:
  // A receiver at 1 Hz: `epochs` epochs from 18:45:00, the clock moving on
  // with them.
  void receive(const Epoch& epoch, int epochs, int from = 0) {
    for (int s = from; s < from + epochs; ++s) {
      h.receiver.then([this] { h.time.advance(1'000'000); });
      for (const std::string& line : epoch(s)) h.receiver.line(line);
    }
  }
  std::string record(const std::string& interval = "1") {
    h.keys.type(interval + "\rsurvey\rN\r\r");
    runPhases(h.recorder, ProgramPhase::recordingSetup);
    return h.files.contents("SURVEY.000");
  }

  RecorderHarness h;
};

const std::string kGroup = "4823.517 -12327.864 ";

// The interval counts fix epochs whichever sentence gives the position: at 1
// Hz and an interval of 5 s, a record every 5 s from GLL and ZDA, from GGA
// and RMC, and from RMC alone, each line the same.
TEST(PositionSentences, TheIntervalCountsFixEpochsWhicheverSentenceGivesThePosition) {
  struct Case {
    const char* name;
    Epoch epoch;
    PositionSentence position;
    TimeSentence time;
  };
  const Case cases[] = {
      {"GLL+ZDA",
       [](int s) {
         return std::vector<std::string>{gllAt(s), zdaOf(s)};
       },
       PositionSentence::gll, TimeSentence::zda},
      {"GLL+ZDA auto",
       [](int s) {
         return std::vector<std::string>{ggaAt(s), gllAt(s), zdaOf(s)};
       },
       PositionSentence::automatic, TimeSentence::automatic},
      {"GGA+RMC",
       [](int s) {
         return std::vector<std::string>{ggaAt(s), rmcAt(s)};
       },
       PositionSentence::gga, TimeSentence::rmc},
      {"RMC+GGA auto",
       [](int s) {
         return std::vector<std::string>{rmcAt(s), ggaAt(s)};
       },
       PositionSentence::automatic, TimeSentence::automatic},
      {"RMC", [](int s) { return std::vector<std::string>{rmcAt(s)}; }, PositionSentence::rmc,
       TimeSentence::rmc},
      {"RMC auto", [](int s) { return std::vector<std::string>{rmcAt(s)}; },
       PositionSentence::automatic, TimeSentence::automatic},
      {"GNS+GGA+RMC auto",
       [](int s) {
         return std::vector<std::string>{gnsAt(s), ggaAt(s), rmcAt(s)};
       },
       PositionSentence::automatic, TimeSentence::automatic},
  };
  for (const Case& c : cases) {
    RecorderHarness h;
    h.recorder.positionSentence = c.position;
    h.recorder.timeSentence = c.time;
    h.receiver.line(kGsv);  // the loop-entry line, never recorded
    for (int s = 0; s < 32; ++s) {
      h.receiver.then([&h] { h.time.advance(1'000'000); });
      for (const std::string& line : c.epoch(s)) h.receiver.line(line);
    }
    h.keys.type("5\rsurvey\rN\r\r");
    runPhases(h.recorder, ProgramPhase::recordingSetup);
    const std::string file = h.files.contents("SURVEY.000");
    // The first line holds what came before the first time record, and so
    // depends on the order of the sentences; each line after it is one
    // position five fixes on.
    const size_t firstEnd = file.find("\r\n") + 2;
    const std::string first = file.substr(0, firstEnd);
    const int start = first.ends_with("104500\r\n") ? 0 : 5;
    EXPECT_TRUE(first.ends_with(start == 0 ? "104500\r\n" : "104505\r\n"))
        << c.name << ": " << file;
    std::string steady;
    for (int s = start + 5; s <= 30; s += 5) {
      steady += kGroup + "1045" + (s < 10 ? "0" : "") + std::to_string(s) + "\r\n";
    }
    EXPECT_EQ(file.substr(firstEnd), steady) << c.name;
  }
}

// A receiver of GGA alone: its own time stamps the records, the date is the
// computer's, and row 17 says so.
TEST_F(PositionSentenceTest, AGgaReceiverIsRecordedWithItsOwnTimeAndTheComputersDate) {
  receive(
      [](int s) {
        return std::vector<std::string>{ggaAt(s), "$GPGSA,A,3,01,02,03,,,,,,,,,,1.8,1.0,1.5*33"};
      },
      6);
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17), "Time from GGA, date from the computer: the receiver sends no ZDA or RMC");
    EXPECT_EQ(h.row(16).substr(49), "Position GGA  Time GGA");
  });
  receive([](int s) { return std::vector<std::string>{ggaAt(s)}; }, 2, 6);
  const std::string file = record();
  EXPECT_EQ(file.substr(file.size() - 3 * (kGroup.size() + 8)),
            kGroup + "104505\r\n" + kGroup + "104506\r\n" + kGroup + "104507\r\n");
  const std::vector<std::string> events = h.logSink.events();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "sentences position from GGA, time from GGA with the computer's date"),
            events.end());
  // The quality file's rows carry the computer's date, and the GGA's own fix
  // quality, satellites, HDOP, altitude and geoid separation.
  const std::string csv = h.files.contents("SURVEY.000.csv");
  const std::vector<std::string> header = csvFields(csv.substr(0, csv.find("\r\n")));
  const size_t lastRow = csv.rfind("\r\n", csv.size() - 3) + 2;
  const std::vector<std::string> row = csvFields(csv.substr(lastRow, csv.size() - lastRow - 2));
  ASSERT_EQ(row.size(), header.size()) << csv;
  std::map<std::string, std::string> field;
  for (size_t i = 0; i < header.size(); ++i) field[header[i]] = row[i];
  EXPECT_EQ(field["date"], "1995-12-21") << csv;
  EXPECT_EQ(field["time"], "18:45:07.00") << csv;
  EXPECT_EQ(field["quality"], "1") << csv;
  EXPECT_EQ(field["satellites"], "08") << csv;
  EXPECT_EQ(field["hdop"], "1.0") << csv;
  EXPECT_EQ(field["altitude"], "12.0") << csv;
  EXPECT_EQ(field["geoid_separation"], "-17.0") << csv;
}

// GGA quality 0, RMC status V and a GNS with every mode N are no fix: dropped,
// with row 17's notice, until the receiver has one.
TEST_F(PositionSentenceTest, PositionSentencesWithoutAFixAreDroppedWithTheNotice) {
  struct Case {
    PositionSentence position;
    Epoch noFix, fix;
  };
  const Case cases[] = {
      {PositionSentence::gga,
       [](int s) {
         return std::vector<std::string>{ggaAt(s, "0"), rmcAt(s)};
       },
       [](int s) {
         return std::vector<std::string>{ggaAt(s), rmcAt(s)};
       }},
      {PositionSentence::rmc, [](int s) { return std::vector<std::string>{rmcAt(s, "V")}; },
       [](int s) { return std::vector<std::string>{rmcAt(s)}; }},
      {PositionSentence::gns,
       [](int s) {
         return std::vector<std::string>{gnsAt(s, "NN"), rmcAt(s)};
       },
       [](int s) {
         return std::vector<std::string>{gnsAt(s), rmcAt(s)};
       }},
      {PositionSentence::automatic,
       [](int s) {
         return std::vector<std::string>{ggaAt(s, "0"), rmcAt(s, "V")};
       },
       [](int s) {
         return std::vector<std::string>{ggaAt(s), rmcAt(s)};
       }},
  };
  for (const Case& c : cases) {
    RecorderHarness r;
    r.recorder.positionSentence = c.position;
    for (int s = 0; s < 5; ++s) {
      for (const std::string& line : c.noFix(s)) r.receiver.line(line);
    }
    r.receiver.then([&r, &c] {
      EXPECT_EQ(r.row(17), "No fix from the receiver") << positionName(c.position);
      EXPECT_EQ(r.files.contents("SURVEY.000").find(kGroup), std::string::npos);
    });
    for (int s = 5; s < 9; ++s) {
      for (const std::string& line : c.fix(s)) r.receiver.line(line);
    }
    r.keys.type("1\rsurvey\rN\r\r");
    runPhases(r.recorder, ProgramPhase::recordingSetup);
    const std::string file = r.files.contents("SURVEY.000");
    EXPECT_NE(file.find(kGroup + "104507\r\n"), std::string::npos)
        << positionName(c.position) << ": " << file;
    EXPECT_FALSE(r.recorder.noticeLine.raised(Notice::noFix)) << positionName(c.position);
  }
}

// POSITION = GLL with a receiver that sends none: row 17 says what to set.
TEST_F(PositionSentenceTest, ANamedPositionSentenceTheReceiverDoesNotSendIsHinted) {
  h.recorder.positionSentence = PositionSentence::gll;
  receive([](int s) { return std::vector<std::string>{ggaAt(s), rmcAt(s)}; }, 31);
  h.receiver.then([this] {
    EXPECT_EQ(h.row(17),
              "No GLL from the receiver: enable GLL, or set POSITION = auto in FIXLOG.DEV");
  });
  receive([](int s) { return std::vector<std::string>{gllAt(s), zdaOf(s)}; }, 2, 31);
  const std::string file = record();
  EXPECT_FALSE(h.recorder.noticeLine.raised(Notice::missingPositionHint));
  EXPECT_NE(file.find(kGroup), std::string::npos);
}

// The "Local time: " field shows the time the file gets: with RMC before GGA
// in each epoch, the record's own (its GGA's), not the next RMC's that ends it.
TEST_F(PositionSentenceTest, TheScreenShowsTheRecordsOwnTime) {
  h.recorder.positionSentence = PositionSentence::gga;
  h.recorder.timeSentence = TimeSentence::rmc;
  receive([](int s) { return std::vector<std::string>{rmcAt(s), ggaAt(s)}; }, 6);
  h.receiver.then([this] {
    const std::string file = h.files.contents("SURVEY.000");
    EXPECT_TRUE(file.ends_with(kGroup + "104504\r\n" + kGroup)) << file;
    EXPECT_EQ(h.console.screen().rowText(12).substr(26, 8), "10:45:04");
    EXPECT_EQ(h.clock.timeText(), "10:45:05");  // the clock follows the time sentence
  });
  h.receiver.line(kGsv);
  record();
}

// A cold start: the position comes before the receiver's first time, whose
// record writes nothing; the line it leaves open is ended by the next time
// sentence with its position's own time, not that sentence's.
TEST_F(PositionSentenceTest, TheFirstLineKeepsItsPositionsOwnTime) {
  h.receiver.line(kGsv);
  h.receiver.lines({gllAt(0), zdaOf(0)});
  for (int s = 1; s < 4; ++s) h.receiver.line(zdaOf(s));  // the fix lost for a while
  h.receiver.lines({gllAt(4), zdaOf(4)});
  // Time sentences without a position between are lines of a time alone.
  EXPECT_EQ(record(), kGroup + "104500\r\n104502\r\n104503\r\n" + kGroup + "104504\r\n");
}

}  // namespace
}  // namespace fixlog
