/*
 * Checks file ordering, line splitting and survey building on small inputs written out in each
 * test. The tests of buildSurvey run through Reader, which keeps the reported problems, so a test
 * can check both what was read and what was refused. Dates come from onDate when the day is beside
 * the point, or from a DateRule set by hand when finding the first day is what is tested.
 */
#include "survey_reader.h"

#include <gtest/gtest.h>

#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

// The path matters as much as the lines: only a file whose extension is 0, such as S.000, may have
// its first line taken as a header.
SourceFile file(const std::string& path, const std::vector<std::string>& lines) {
  return testing::sourceFile(path.c_str(), lines);
}

struct Reported {
  std::string file;
  int line;
  std::string what;
};

// Reports add up over calls of read and are not cleared, so a test that counts them needs its own
// Reader or a single call.
struct Reader {
  std::vector<Reported> reports;
  Survey read(const std::vector<SourceFile>& files, SurveyOptions options = {}) {
    return buildSurvey(files, options, [this](const std::string& f, int l, const std::string& w) {
      reports.push_back({f, l, w});
    });
  }
};

// With the kind given, the first day is the date as passed and the records' times play no part in
// it. A gap of 0 turns off splitting by time.
SurveyOptions onDate(CivilDate date, double offset = 0, int gap = 0) {
  SurveyOptions options;
  options.date.kind = DateRule::Kind::given;
  options.date.reading.date = date;
  options.hourOffset = offset;
  options.gapSeconds = gap;
  return options;
}

TEST(DataFiles, NumericExtensionOrder) {
  std::vector<DataFileName> names;
  // Sorted as text, S.1000 would come before S.999; the numeric key puts it last.
  for (const char* path : {"d/S.1000", "d/S.000", "d/S.999", "d/S.100", "d/S.010"}) {
    names.push_back(*dataFileName(path));
  }
  std::vector<std::string> ordered;
  for (const auto& name : orderDataFiles(names)) ordered.push_back(name.path);
  EXPECT_EQ(ordered,
            (std::vector<std::string>{"d/S.000", "d/S.010", "d/S.100", "d/S.999", "d/S.1000"}));
  // The directory is cut off before the dot is sought, so the dot in x.y does no harm. The
  // extension is read as decimal, so 007 gives 7.
  const auto name = dataFileName("/tmp/x.y/04596143.007");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->baseName, "04596143");
  EXPECT_EQ(name->fileName, "04596143.007");
  EXPECT_EQ(name->number, 7);
  // The ways to fail: letters after the dot, no dot, nothing after the dot, and a dot in the
  // directory only.
  for (const char* other : {"S.gpx", "S", "S.", "FIXLOG.CFG", "d.000/S"}) {
    EXPECT_FALSE(dataFileName(other).has_value()) << other;
  }
}

TEST(DataFiles, LinesWithCrLfOrLfAndAnUnfinishedLast) {
  // The empty line in the middle has to survive, since buildSurvey ends a segment there, and the
  // last line counts even without a line end.
  EXPECT_EQ(splitLines("a\r\n\r\nb\nc"), (std::vector<std::string_view>{"a", "", "b", "c"}));
  // A closing line end must not add an empty line, which would read as a pause.
  EXPECT_EQ(splitLines("a\r\n"), (std::vector<std::string_view>{"a"}));
  EXPECT_TRUE(splitLines("").empty());
}

// A run's first file: header, the first line's two groups, a tag, a pause
// (positions-only line, empty line), a rotation into the next file.
TEST(BuildSurvey, SegmentsTimesTagsAndHeader) {
  Reader reader;
  const Survey survey = reader.read(
      {file("S.000", {"Harbour survey", "4823.517 -12327.864 4823.601 -12327.864 104501",
                      "4823.702 -12327.864 104502 BUOY 7", "4823.803 -12327.864 ", "",
                      "4823.904 -12327.864 104510"}),
       file("S.001", {"48.39195 -123.46440 48.39200 -123.46440 104600", "not a record"})},
      onDate({1995, 12, 21}, -8));
  EXPECT_EQ(survey.name, "S");
  EXPECT_EQ(survey.header, "Harbour survey");
  // The positions-only line ends the first segment, so the empty line after it finds nothing to
  // close and adds no empty segment. The next file starts the third.
  ASSERT_EQ(survey.segments.size(), 3u);
  ASSERT_EQ(survey.segments[0].size(), 4u);
  ASSERT_EQ(survey.segments[1].size(), 1u);
  ASSERT_EQ(survey.segments[2].size(), 2u);
  EXPECT_EQ(survey.pointCount(), 7u);

  const TrackPoint& untimed = survey.segments[0][0];
  EXPECT_FALSE(untimed.time.has_value());  // sampled before the time record
  EXPECT_EQ(untimed.line, 2);
  const TrackPoint& second = survey.segments[0][1];
  ASSERT_TRUE(second.time.has_value());
  EXPECT_EQ(isoDateTime(second.time->local), "1995-12-21T10:45:01");
  // UTC is local time minus the offset: 10:45:01 at -8 is 18:45:01.
  EXPECT_EQ(isoDateTime(second.time->utc), "1995-12-21T18:45:01");
  EXPECT_NEAR(second.position.latitude, 48 + 23.601 / 60, 1e-9);
  const TrackPoint& tagged = survey.segments[0][2];
  EXPECT_EQ(tagged.tag, "BUOY 7");
  EXPECT_EQ(tagged.line, 3);
  EXPECT_FALSE(survey.segments[0][3].time.has_value());
  EXPECT_EQ(survey.segments[2][1].file, "S.001");
  // This file writes decimal degrees and the first one degrees and minutes; a survey may hold
  // both.
  EXPECT_NEAR(survey.segments[2][1].position.latitude, 48.392, 1e-9);

  // Line numbers start again at 1 in each file.
  ASSERT_EQ(reader.reports.size(), 1u);
  EXPECT_EQ(reader.reports[0].file, "S.001");
  EXPECT_EQ(reader.reports[0].line, 2);
}

// A pause between a position and its time ends that line without a time and
// leaves no empty line.
TEST(BuildSurvey, PauseBeforeTheTime) {
  Reader reader;
  const Survey survey =
      reader.read({file("S.000", {"4823.517 -12327.864 104501", "4823.601 -12327.864 ",
                                  "4823.702 -12327.864 104510", "4823.803 -12327.864 104511"})},
                  onDate({2024, 1, 1}));
  ASSERT_EQ(survey.segments.size(), 2u);
  // The untimed position still belongs to the segment it ends.
  EXPECT_EQ(survey.segments[0].size(), 2u);
  EXPECT_EQ(survey.segments[1].size(), 2u);
  EXPECT_TRUE(reader.reports.empty());
}

TEST(BuildSurvey, HeaderOnlyInTheFirstFilesFirstLine) {
  Reader reader;
  const Survey survey = reader.read({file("S.001", {"Header?", "4823.517 -12327.864 104503"}),
                                     file("T.000", {"4823.517 -12327.864 104503", "Header?"})},
                                    onDate({2024, 1, 1}));
  // Neither line qualifies: S.001 is not numbered 0, and in T.000 the text is on the second line.
  // Both are reported instead.
  EXPECT_TRUE(survey.header.empty());
  EXPECT_EQ(survey.pointCount(), 2u);
  ASSERT_EQ(reader.reports.size(), 2u);
  EXPECT_EQ(reader.reports[0].line, 1);
  EXPECT_EQ(reader.reports[1].line, 2);
}

// A header may start with digits: the run's first record never writes a
// six-digit time, so such a first line is still the header.
TEST(BuildSurvey, AHeaderThatStartsWithSixDigits) {
  Reader reader;
  SurveyOptions changed;
  // This rule reads the times before the survey is built, so the header has to be skipped there
  // too. Taken as 23:06:01, it would put 10:00:00 on the following day, and the first day would be
  // counted back to 2024-05-31.
  changed.date.kind = DateRule::Kind::after;
  changed.date.reading = {{2024, 6, 1}, 11 * 3600};
  const Survey survey = reader.read(
      {file("S.000", {"230601 Harbour survey", "4823.517 -12327.864 100000"})}, changed);
  EXPECT_EQ(survey.header, "230601 Harbour survey");
  ASSERT_EQ(survey.pointCount(), 1u);
  EXPECT_EQ(isoDateTime(survey.segments[0][0].time->local), "2024-06-01T10:00:00");
  EXPECT_TRUE(reader.reports.empty());
}

TEST(BuildSurvey, MidnightGapsAndAnUnplacedTag) {
  Reader reader;
  const Survey survey = reader.read(
      {file("S.000", {"4823.517 -12327.864 235958", "4823.601 -12327.864 000003", "000004 Tag 1",
                      "4823.702 -12327.864 001000", "4823.803 -12327.864 001001"})},
      onDate({1995, 12, 31}, 0, 300));
  ASSERT_EQ(survey.segments.size(), 2u);  // ten minutes without a record
  // The tag's record has no position, but its time still counts: the gap runs from 00:00:04 to
  // 00:10:00, 596 seconds against a limit of 300.
  EXPECT_EQ(survey.segments[0].size(), 2u);
  // A time that falls from 23:59:58 to 00:00:03 moves the clock on to the next day.
  EXPECT_EQ(isoDateTime(survey.segments[0][1].time->utc), "1996-01-01T00:00:03");
  EXPECT_EQ(isoDateTime(survey.segments[1][0].time->utc), "1996-01-01T00:10:00");
  ASSERT_EQ(reader.reports.size(), 1u);
  EXPECT_EQ(reader.reports[0].line, 3);
  EXPECT_NE(reader.reports[0].what.find("Tag 1"), std::string::npos);
}

TEST(BuildSurvey, FirstDayFromTheAutomaticNameOrTheFileDate) {
  Reader reader;
  SurveyOptions named;
  named.date.kind = DateRule::Kind::before;
  named.date.reading = *automaticNameTime("36696235");  // 1996-12-31, 23:50
  const auto files =
      std::vector<SourceFile>{file("36696235.000", {"Header", "4823.517 -12327.864 000105"})};
  // 00:01:05 lies eleven minutes after 23:50 if it is on the next day, but almost a day before it
  // on the same day, so the nearest day is 1 January.
  EXPECT_EQ(isoDateTime(reader.read(files, named).segments[0][0].time->local),
            "1997-01-01T00:01:05");

  SurveyOptions changed;
  changed.date.kind = DateRule::Kind::after;
  // The reading is 01:00 on 1 January, so 23:59:05 is nearest on the day before.
  changed.date.reading = {{1997, 1, 1}, 3600};
  EXPECT_EQ(isoDateTime(reader.read({file("S.000", {"4823.517 -12327.864 235905"})}, changed)
                            .segments[0][0]
                            .time->local),
            "1996-12-31T23:59:05");

  // The last change dates the first file's last record; the days its
  // records span are counted back from there.
  changed.date.reading = {{2024, 6, 3}, 12 * 3600 + 30 * 60};
  // The drop from 20:00 to 07:00 is one midnight. The last record, 12:00, is nearest to 12:30 on 3
  // June, and one day back gives 2 June for the first.
  const Survey spanning =
      reader.read({file("S.000", {"4823.517 -12327.864 080000", "4823.601 -12327.864 200000",
                                  "4823.702 -12327.864 070000", "4823.803 -12327.864 120000"}),
                   file("S.001", {"4823.904 -12327.864 130000"})},
                  changed);
  ASSERT_EQ(spanning.pointCount(), 5u);
  EXPECT_EQ(isoDateTime(spanning.segments[0][0].time->local), "2024-06-02T08:00:00");
  EXPECT_EQ(isoDateTime(spanning.segments[0][3].time->local), "2024-06-03T12:00:00");
  // The clock runs on from file to file, so 13:00 follows 12:00 on the same day.
  EXPECT_EQ(isoDateTime(spanning.segments[1][0].time->local), "2024-06-03T13:00:00");
}

}  // namespace
}  // namespace fixlog::exporter
