/*
 * Checks the report model from two sides: the figures buildReport derives from a survey, and the
 * outages, backups and pauses eventsOfSurvey picks out of an event log. Most of the expected
 * values rest on one small dam survey whose data files are in local time and whose quality rows
 * are in UTC, so its clock times differ by eight hours between the two. The log tests parse a
 * text, match it to a survey and compare instants counted from kDay; the dam survey's cases also
 * go on through buildReport to see that the totals follow the events.
 */
#include "report_model.h"

#include <gtest/gtest.h>

#include "quality_reader.h"
#include "recorder/quality_file.h"
#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

// A dam survey in local time UTC-8: five records in S.000 (fixed, fixed, a
// tagged float, float, GPS), the receiver unplugged, then three in S.004 (the
// last without a quality row). The first row's time has a fraction.
Survey damSurvey() {
  Survey survey = testing::surveyOf(
      {testing::sourceFile(
           "S.000", {"Dam survey", "4823.517 -12327.864 020000", "4823.518 -12327.864 020001",
                     "4823.519 -12327.864 020002 PEG 1", "4823.520 -12327.864 020003",
                     "4823.521 -12327.864 020004"}),
       testing::sourceFile("S.004", {"4823.530 -12327.864 020020", "4823.531 -12327.864 020021",
                                     "4823.532 -12327.864 020022"})});
  // The rows in the recorder's own columns.
  const std::string header = std::string(kQualityHeader) + "\r\n";
  // The tail starts at the satellites column. Its run of commas keeps the later columns in place,
  // so that the tag, the averaged count and the deviations of the tagged row land under their own
  // names.
  auto row = [](int line, const char* time, const char* quality, const char* tail) {
    return std::to_string(line) + ",1995-12-21," + time + ",,," + quality + ",A,D,3," + tail +
           "\r\n";
  };
  attachQuality(
      survey,
      {{"S.000",
        parseQualityFile(header + row(2, "10:00:00.40", "4", "14,0.7,,,,,,,,,,,,,") +
                         row(3, "10:00:01.00", "4", "14,0.7,,,,,,,,,,,,,") +
                         row(4, "10:00:02.00", "5", "11,0.9,,,,,,,,,,PEG 1,10,0.004,0.003") +
                         row(5, "10:00:03.00", "5", "11,0.9,,,,,,,,,,,,,") +
                         row(6, "10:00:04.00", "1", "7,1.8,,,,,,,,,,,,,"))},
       {"S.004", parseQualityFile(header + row(1, "10:00:20.00", "4", "15,0.6,,,,,,,,,,,,,") +
                                  row(2, "10:00:21.00", "4", "15,0.6,,,,,,,,,,,,,"))}});
  return survey;
}

// The 25 years from 1970 to 1994 with their 6 leap days make 9131 days, and 21 December is 354
// days after 1 January, hence 9485.
constexpr UtcSeconds kDay = 9485.0 * 86400;  // 1995-12-21 00:00 UTC

TEST(ReportModel, SharesOfTimeByFixKindAndTheSpan) {
  const Report report = buildReport(damSurvey(), {"S.000", "S.004"}, {});
  const ReportSummary& summary = report.summary;
  EXPECT_EQ(summary.records, 8u);
  EXPECT_EQ(summary.epochs, 8u);
  EXPECT_EQ(summary.positions, 8u);
  EXPECT_EQ(summary.segments, 2u);
  ASSERT_TRUE(summary.timed);
  // From the first row's fraction to the last record's data file second.
  EXPECT_DOUBLE_EQ(summary.span.start, kDay + 36000.4);
  // 02:00:22 in the data file is 10:00:22 UTC, and 10 × 3600 + 22 = 36022.
  EXPECT_DOUBLE_EQ(summary.span.end, kDay + 36022);
  EXPECT_NEAR(summary.durationSeconds(), 21.6, 1e-6);
  // Each record holds until the next of its segment; a segment's last holds
  // for the usual second. The outage between the files counts for no kind.
  const struct {
    FixKind kind;
    double seconds;
    size_t records;
  } expected[] = {{FixKind::fixed, 0.6 + 1 + 1 + 1, 4},
                  {FixKind::floatRtk, 2, 2},
                  {FixKind::gps, 1, 1},
                  {FixKind::unknown, 1, 1},
                  {FixKind::dgps, 0, 0},
                  {FixKind::none, 0, 0}};
  for (const auto& e : expected) {
    const auto k = static_cast<size_t>(e.kind);
    // A double near 8e8 resolves about 1e-7 s, so differences of such instants are compared with a
    // tolerance and not for equality.
    EXPECT_NEAR(summary.secondsByKind[k], e.seconds, 1e-6) << fixKindName(e.kind);
    EXPECT_EQ(summary.recordsByKind[k], e.records) << fixKindName(e.kind);
  }
  // The span of 21.6 s less the 16 s between the files is 5.6 s; the usual second added for the
  // last record of each segment makes 7.6 s.
  EXPECT_NEAR(summary.recordedSeconds(), 7.6, 1e-6);
  ASSERT_EQ(report.tags.size(), 1u);
  EXPECT_EQ(report.tags[0].tag, "PEG 1");
  EXPECT_EQ(report.tags[0].kind, FixKind::floatRtk);
  EXPECT_EQ(report.tags[0].averaged, "10");
  EXPECT_EQ(report.tags[0].sdNorth, "0.004");
  // The tag is on the third position, but the source counts lines of the file, header included.
  EXPECT_EQ(report.tags[0].source, "S.000 line 4");
}

// A line of two groups is one record; a line of a position only is none.
TEST(ReportModel, RecordsAreTheLinesWithATime) {
  const ReportSummary summary = buildReport(testing::sampleSurvey(), {}, {}).summary;
  EXPECT_EQ(summary.records, 6u);
  EXPECT_EQ(summary.epochs, 6u);
  // Two more than the epochs: the positions without a time, which still count as positions.
  EXPECT_EQ(summary.positions, 8u);
}

TEST(ReportModel, FixKindsOfGgaQualities) {
  const std::pair<const char*, FixKind> cases[] = {{"0", FixKind::none},  {"1", FixKind::gps},
                                                   {"2", FixKind::dgps},  {"3", FixKind::dgps},
                                                   {"4", FixKind::fixed}, {"5", FixKind::floatRtk},
                                                   {"6", FixKind::none},  {"", FixKind::unknown}};
  // Each case is a row with a single column, so the empty quality tests a row that exists but has
  // no value in it.
  for (const auto& [quality, kind] : cases) {
    EXPECT_EQ(fixKindOf({{"quality", quality}}), kind) << quality;
  }
  // A row with no columns at all reaches the same kind through the earlier check for an empty row.
  EXPECT_EQ(fixKindOf({}), FixKind::unknown);
}

// An earlier run that made a survey of the same name (since kept as a
// backup): none of its events are this survey's.
const std::string kEarlierRun =
    "2027-01-01T19:00:00.000Z 11:00:00 start FIXLOG 1.0\n"
    "2027-01-01T19:00:01.000Z 11:00:01 file opened S.000\n"
    "2027-01-01T19:05:00.000Z 11:05:00 device-error \"Device I/O error\" in read COM1; next "
    "file S.001\n"
    "2027-01-01T19:05:03.000Z 11:05:03 file opened S.001\n"
    "2027-01-01T19:05:04.000Z 11:05:04 back recording again in S.001 after an outage of 4 s\n"
    "2027-01-01T19:09:00.000Z 11:09:00 end Ctrl+Z\n";

// The survey's run: its clock shows the machine's time until the first time
// record sets it to the receiver's.
const std::string kRunStart =
    "2027-01-02T20:00:00.000Z 19:59:58 start FIXLOG 1.0\n"
    "2027-01-02T20:00:01.000Z 19:59:59 backup S.000 existed: kept as S.000.~1~\n"
    "2027-01-02T20:00:01.000Z 19:59:59 backup S.000.csv existed: kept as S.000.csv.~1~\n"
    "2027-01-02T20:00:01.000Z 19:59:59 file opened S.000\n"
    "2027-01-02T20:00:03.000Z 02:00:02 pause\n"
    "2027-01-02T20:00:04.000Z 02:00:03 resume\n"
    "2027-01-02T20:00:10.000Z 02:00:06 device-error \"Device I/O error\" in read COM1; next "
    "file S.001\n"
    "2027-01-02T20:00:10.000Z 02:00:06 file opened S.001\n"
    "2027-01-02T20:00:10.000Z 02:00:06 file removed S.001: nothing was written to it\n"
    "2027-01-02T20:00:11.000Z 02:00:07 wait 1 s before the next attempt\n"
    "2027-01-02T20:00:12.000Z 02:00:08 device-error \"Device unavailable\" in open COM1; next "
    "file S.002\n";

TEST(ReportModel, OutagesRecoveriesAndBackupsFromTheEventLog) {
  // The expected instants come from the recorder's clock, the second time on a log line, moved by
  // eight hours: 02:00:06 is 10:00:06 UTC, or 36006 s into the day. An outage starts at its first
  // device error, so the second one at 02:00:08 opens no new outage. It ends at the back line, or
  // at the end line if the receiver never returned. Where the log breaks off, start and end are
  // the same and the outage lasts 0 s.
  const struct {
    const char* name;
    std::string log;
    std::vector<Outage> outages;
    size_t recoveries, backups;
    size_t pauses;
  } cases[] = {
      {"recovered",
       kEarlierRun + kRunStart +
           "2027-01-02T20:00:20.000Z 02:00:19 file opened S.004\n"
           "2027-01-02T20:00:21.000Z 02:00:20 back recording again in S.004 after an outage of "
           "14 s\n"
           "2027-01-02T20:00:25.000Z 02:00:23 end Ctrl+Z\n",
       {{{kDay + 36006, kDay + 36020}, true}},
       1,
       2,
       1},
      {"ended in the outage",
       kRunStart + "2027-01-02T20:00:40.000Z 02:00:30 end Ctrl+Z during the wait before a "
                   "recovery\n",
       {{{kDay + 36006, kDay + 36030}, false}},
       0,
       2,
       1},
      {"the log cut short in the outage (a power cut), a torn last line",
       kRunStart + "2027-01-02T20:00",
       {{{kDay + 36006, kDay + 36006}, false}},
       0,
       2,
       1},
      {"another survey's run",
       "2027-01-01T19:00:01.000Z 11:00:01 file opened T.000\n"
       "2027-01-01T19:05:00.000Z 11:05:00 device-error x; next file T.001\n"
       "2027-01-01T19:05:04.000Z 11:05:04 back recording again in T.001 after an outage of 4 s\n",
       {},
       0,
       0,
       0},
  };
  const Survey survey = damSurvey();
  for (const auto& c : cases) {
    const SurveyEvents events = eventsOfSurvey(parseEventLog(c.log), survey);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(events.outages.size(), c.outages.size()) << c.name;
    for (size_t i = 0; i < c.outages.size(); ++i) {
      EXPECT_DOUBLE_EQ(events.outages[i].span.start, c.outages[i].span.start) << c.name;
      EXPECT_DOUBLE_EQ(events.outages[i].span.end, c.outages[i].span.end) << c.name;
      EXPECT_EQ(events.outages[i].recovered, c.outages[i].recovered) << c.name;
    }
    EXPECT_EQ(events.recoveries, c.recoveries) << c.name;
    EXPECT_EQ(events.backups.size(), c.backups) << c.name;
    EXPECT_EQ(events.pauses.size(), c.pauses) << c.name;
    // The same events go through buildReport, which must count every outage and add up its length:
    // 14 s when recovered, 24 s when the run ended in it, 0 s when the log was cut short.
    const ReportSummary summary = buildReport(survey, {}, events).summary;
    EXPECT_EQ(summary.outages, c.outages.size()) << c.name;
    double seconds = 0;
    for (const Outage& o : c.outages) seconds += o.span.end - o.span.start;
    EXPECT_DOUBLE_EQ(summary.outageSeconds, seconds) << c.name;
  }
}

TEST(ReportModel, AnEventAfterMidnightIsOnTheNextDay) {
  // The reading date is the day of the first file; the second file's 00:00:03 lies after midnight.
  // No hour offset is set, and the expected instants take the clock times as UTC.
  SurveyOptions options;
  options.date.reading.date = {1995, 12, 21};
  Survey survey = buildSurvey({{*dataFileName("N.000"), {"4823.517 -12327.864 235958"}},
                               {*dataFileName("N.002"), {"4823.517 -12327.864 000003"}}},
                              options, [](const std::string&, int, const std::string&) {});
  // The full dates on these lines lie in another year than the survey, so the day of an event has
  // to come from the records of the file open at the time.
  const SurveyEvents events = eventsOfSurvey(
      parseEventLog("2027-01-02T20:00:00.000Z 23:59:57 start FIXLOG 1.0\n"
                    "2027-01-02T20:00:01.000Z 23:59:57 file opened N.000\n"
                    "2027-01-02T20:00:02.000Z 23:59:59 device-error x; next file N.001\n"
                    "2027-01-02T20:00:06.000Z 00:00:03 file opened N.002\n"
                    "2027-01-02T20:00:07.000Z 00:00:04 back recording again in N.002 after an "
                    "outage of 5 s\n"),
      survey);
  ASSERT_EQ(events.outages.size(), 1u);
  // The back line at 00:00:04 falls on 22 December and the error at 23:59:59 on the 21st. Putting
  // both on one day would place the end almost a day before the start instead of 5 s after it.
  EXPECT_DOUBLE_EQ(events.outages[0].span.end, kDay + 86400 + 4);
  EXPECT_DOUBLE_EQ(events.outages[0].span.start, kDay + 86400 - 1);
}

}  // namespace
}  // namespace fixlog::exporter
