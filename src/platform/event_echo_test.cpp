#include "platform/event_echo.h"

#include <gtest/gtest.h>

#include "testing/fake_log.h"
#include "testing/fake_time.h"

namespace fixlog {
namespace {

class EventEchoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.attach(file, time, programClock);
    log.addListener(echo);
  }
  FakeTimeSource time;
  Clock programClock{time};
  FakeLogSink file, stderrLines;
  EventEcho echo{stderrLines, time};
  EventLog log;
};

// Every event is one line, with the event log's texts and no time stamps.
TEST_F(EventEchoTest, EachEventIsOneLineWithTheLogsText) {
  log.write("file", "opened SURVEY.000");
  log.write("device-error", "Device I/O error\x01");
  log.write("end", "Ctrl+Z");
  EXPECT_EQ(stderrLines.lines,
            (std::vector<std::string>{"file opened SURVEY.000",
                                      "device-error Device I/O error\\x01", "end Ctrl+Z"}));
  EXPECT_EQ(file.events(), stderrLines.lines);
  EXPECT_EQ(echo.serviceDueInMicros(), WatchedInput::kNoDeadline);
}

// A fix line comes at most once a minute; the one held is the latest, goes
// when the minute is up, and never outlives the end.
TEST_F(EventEchoTest, FixLinesAtMostOnceAMinuteAndTheLastOneAlwaysShown) {
  log.write("fix", "the receiver sends fixes");
  time.advance(1'000'000);
  log.write("fix", "none");
  log.write("file", "opened SURVEY.001");  // others are never held
  time.advance(1'000'000);
  log.write("fix", "the receiver sends fixes again");
  EXPECT_EQ(stderrLines.lines,
            (std::vector<std::string>{"fix the receiver sends fixes", "file opened SURVEY.001"}));
  EXPECT_EQ(echo.serviceDueInMicros(), 58'000'000);
  time.advance(57'000'000);
  echo.service();
  EXPECT_EQ(stderrLines.lines.size(), 2u);
  time.advance(1'000'000);
  EXPECT_EQ(echo.serviceDueInMicros(), 0);
  echo.service();
  EXPECT_EQ(stderrLines.lines.back(), "fix the receiver sends fixes again");
  EXPECT_EQ(echo.serviceDueInMicros(), WatchedInput::kNoDeadline);

  time.advance(1'000'000);
  log.write("fix", "none");
  log.write("end", "stop signal");
  EXPECT_EQ(stderrLines.lines,
            (std::vector<std::string>{"fix the receiver sends fixes", "file opened SURVEY.001",
                                      "fix the receiver sends fixes again", "fix none",
                                      "end stop signal"}));
}

// With LOG = off the log has no file, and the lines still come.
TEST(EventEcho, LinesWithoutALogFile) {
  FakeTimeSource time;
  FakeLogSink lines;
  EventEcho echo(lines, time);
  EventLog log;
  log.addListener(echo);
  log.write("start", "FIXLOG 1.0.0");
  EXPECT_EQ(lines.lines, std::vector<std::string>{"start FIXLOG 1.0.0"});
}

}  // namespace
}  // namespace fixlog
