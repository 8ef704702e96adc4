/*
 * Checks row 17 and the event log as a fake feed moves between flowing and failing, and which
 * sentences reach the feed. Each test builds its own RecorderHarness and reads the results from
 * its screen rows and log sink.
 */
#include "acquisition/corrections_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/notice_line.h"
#include "testing/recorder_harness.h"

namespace fixlog {
namespace {

// Reports whatever the test last put in now and keeps each line handed to it, so a test sets the
// state before calling showCorrections.
class FakeFeed : public CorrectionsFeed {
 public:
  void hearGga(std::string_view line) override { heard.emplace_back(line); }
  CorrectionsReport report() override { return now; }
  std::string shownSource() const override { return "ntrip://alice@caster.net:2101/VRS3"; }
  CorrectionsReport now;
  std::vector<std::string> heard;
};

std::vector<std::string> correctionsEvents(const FakeLogSink& log) {
  std::vector<std::string> events;
  for (const std::string& line : log.lines) {
    const size_t at = line.find(" corrections ");
    // 13 is the length of " corrections " with both spaces, so only the event's own words remain.
    if (at != std::string::npos) events.push_back(line.substr(at + 13));
  }
  return events;
}

TEST(CorrectionsLine, ShowsAgeAndRateAfterTheFixAndAProblemInItsPlace) {
  RecorderHarness h;
  FakeFeed feed;
  h.recorder.corrections = &feed;
  h.recorder.noticeLine.raise(Notice::currentFix, "RTK fixed  14 sats  HDOP 0.7",
                              {kLightGreen, kBlack});

  // The uneven values show that the age is cut to 1 s while the rate is rounded up to 512.
  feed.now = {"", true, 1'400'000, 511.6};
  showCorrections(h.recorder);
  EXPECT_EQ(h.row(17), "RTK fixed  14 sats  HDOP 0.7  RTCM 1 s old  512 B/s");
  showCorrections(h.recorder);  // no change, no second log line

  // Problem and flow change in one report, which gives two log lines, the problem first and then
  // "stopped".
  feed.now = {"the caster refused user \"alice\": wrong user or password (401)", false, 0, 0};
  showCorrections(h.recorder);
  EXPECT_EQ(h.row(17),
            "Corrections: the caster refused user \"alice\": wrong user or password (401)");
  EXPECT_EQ(h.cell(17, 1).foreground, kLightRed);

  // With the problem gone, the fix notice raised at the start shows again without being raised
  // anew. The end of a problem has no log line of its own; only the returning flow is logged.
  feed.now = {"", true, 0, 64};
  showCorrections(h.recorder);
  EXPECT_EQ(h.row(17), "RTK fixed  14 sats  HDOP 0.7  RTCM 0 s old  64 B/s");
  EXPECT_EQ(correctionsEvents(h.logSink),
            (std::vector<std::string>{
                "ntrip://alice@caster.net:2101/VRS3: reaching the receiver",
                "ntrip://alice@caster.net:2101/VRS3: the caster refused user \"alice\": wrong user "
                "or password (401)",
                "ntrip://alice@caster.net:2101/VRS3: stopped",
                "ntrip://alice@caster.net:2101/VRS3: reaching the receiver"}));
}

TEST(CorrectionsLine, ATailThatDoesNotFitBesideTheNoticeIsLeftOut) {
  RecorderHarness h;
  // 70 characters leave no room for the 21 of the tail, which is then hidden whole, not cut short.
  const std::string longNotice(70, 'x');
  h.recorder.noticeLine.raise(Notice::noData, longNotice);
  h.recorder.noticeLine.setTail("RTCM 3 s old  512 B/s");
  EXPECT_EQ(h.row(17), longNotice);
  // The tail was kept while it was hidden, so it appears without a second setTail.
  h.recorder.noticeLine.clear(Notice::noData);
  EXPECT_EQ(h.row(17), "RTCM 3 s old  512 B/s");
}

TEST(CorrectionsLine, HandsOnlyGgaToTheFeed) {
  RecorderHarness h;
  hearForCorrections(h.recorder, "$GPGGA,123519,4807.038,N");  // no feed: nothing happens
  FakeFeed feed;
  h.recorder.corrections = &feed;
  hearForCorrections(h.recorder, "$GPGLL,4807.038,N,01131.000,E,123519,A");
  hearForCorrections(h.recorder, "$GPGGA,123519,4807.038,N");
  EXPECT_EQ(feed.heard, std::vector<std::string>{"$GPGGA,123519,4807.038,N"});
}

}  // namespace
}  // namespace fixlog
