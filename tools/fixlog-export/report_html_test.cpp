#include "report_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "report_map.h"
#include "report_plots.h"
#include "sample_survey.h"

namespace fixlog::exporter {
namespace {

TEST(ReportHtml, SelfContainedWithItsTextsEscaped) {
  const Survey survey = testing::sampleSurvey();
  std::ostringstream out;
  writeHtmlReport(survey, buildReport(survey, {"S.000", "S.001"}, {}), out);
  const std::string html = out.str();
  EXPECT_NE(html.find("<h1>Harbour &lt;survey&gt; &amp; &quot;co&quot;</h1>"), std::string::npos);
  EXPECT_NE(html.find("<td>Pier, &quot;old&quot; caf\u00e9</td>"), std::string::npos);
  EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'"),
            std::string::npos);
  // Nothing to fetch, nothing to run: the only address is SVG's namespace.
  for (const char* fetch : {"<script", "src=", "href=", "url(", "@import", "<link"}) {
    EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
  }
  std::string rest = html;
  for (size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) {
    rest.erase(at, 26);
  }
  EXPECT_EQ(rest.find("://"), std::string::npos);
  for (const char* section : {"id=\"summary\"", "id=\"map\"", "id=\"plots\"", "id=\"tags\""}) {
    EXPECT_NE(html.find(section), std::string::npos) << section;
  }
}

size_t countOf(const std::string& text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// A day's worth of a survey at 10 fixes a second is drawn with what a pixel
// can show: the map and each plot stay small, and one record's spike stays.
TEST(ReportHtml, ALargeSurveyIsThinnedButASpikeShows) {
  Survey survey;
  survey.name = "BIG";
  Segment& segment = survey.segments.emplace_back();
  constexpr int kRecords = 200000;
  for (int k = 0; k < kRecords; ++k) {
    TrackPoint point;
    // Lanes 200 m long and 5 m apart, walked back and forth.
    const int lane = k / 2000, along = k % 2000;
    point.position = {48.39 + lane * 5 / 111195.0,
                      -123.46 + (lane % 2 ? 2000 - along : along) / 10 / 73850.0};
    point.time = Stamp{36000 + k / 10, 36000 + k / 10};
    point.file = "BIG.000";
    point.line = k + 1;
    const bool spike = k == 123457;
    point.quality = {{"quality", k % 7 ? "4" : "5"}, {"satellites", spike ? "40" : "10"}};
    segment.push_back(std::move(point));
  }
  const Report report = buildReport(survey, {"BIG.000"}, {});
  EXPECT_EQ(report.summary.epochs, static_cast<size_t>(kRecords));
  const std::string map = reportMapSvg(survey, report);
  EXPECT_LT(countOf(map, 'L'), 45000u);
  const std::vector<Plot> plots = reportPlots(report);
  auto satellites = std::find_if(plots.begin(), plots.end(),
                                 [](const Plot& p) { return p.id == "plot-satellites"; });
  ASSERT_NE(satellites, plots.end());
  // Two points (least and greatest) a pixel column at most.
  EXPECT_LT(countOf(satellites->svg, 'L'), 2000u);
  // The axis reaches 40, whose line is the plot's top (y 8): the spike is drawn up to it.
  EXPECT_NE(satellites->svg.find(" 8.0L"), std::string::npos);
  auto fix =
      std::find_if(plots.begin(), plots.end(), [](const Plot& p) { return p.id == "plot-fix"; });
  ASSERT_NE(fix, plots.end());
  EXPECT_NE(fix->svg.find("band float"), std::string::npos);
}

// Across the 180th meridian the map is the track's few metres wide, and its
// grid labels name longitudes as they are written (179.9999°E, 180°, 179.9999°W).
TEST(ReportHtml, AMapAcrossThe180thMeridian) {
  Survey survey;
  survey.name = "DATELINE";
  Segment& segment = survey.segments.emplace_back();
  for (int k = 0; k <= 20; ++k) {
    TrackPoint point;
    point.position = {-17, std::remainder(179.9999 + k * 0.00001, 360.0)};
    point.time = Stamp{36000 + k, 36000 + k};
    point.line = k + 1;
    segment.push_back(std::move(point));
  }
  const std::string map = reportMapSvg(survey, buildReport(survey, {"DATELINE.000"}, {}));
  // The scale bar measures metres, not thousands of kilometres.
  EXPECT_EQ(map.find(" km<"), std::string::npos) << map;
  for (size_t at = 0; (at = map.find("\u00b0", at)) != std::string::npos; ++at) {
    const size_t start = map.rfind('>', at) + 1;
    EXPECT_LE(std::stod(map.substr(start, at - start)), 180.0) << map.substr(start, at - start);
  }
  EXPECT_NE(map.find("\u00b0E<"), std::string::npos);
  EXPECT_NE(map.find("\u00b0W<"), std::string::npos);
}

}  // namespace
}  // namespace fixlog::exporter
