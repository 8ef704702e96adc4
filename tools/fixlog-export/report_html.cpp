/*
 * Builds the survey report as one HTML page, section by section, in strings that go to the stream
 * in reading order. The figures come ready from the Report; the code here formats them, escapes
 * the texts and adds the drawings made by reportMapSvg and reportPlots. Style rules, HTML and
 * drawings are tied together by class names and ids, above all the class of each fix kind, so a
 * name changed in one place has to change in the others.
 */
#include "report_html.h"

#include <cmath>
#include <cstdio>

#include "export_text.h"
#include "report_map.h"
#include "report_markup.h"
#include "report_plots.h"

namespace fixlog::exporter {
namespace {

// The class rules also style the SVG drawings, which sit inside the page and so take its styles.
// The print rules start the tagged points on a new page and keep a heading with what follows it.
// For tag labels, paint-order puts the white outline behind the letters, so they stay readable
// over the track.
constexpr const char* kStyle = R"(
:root { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #222; }
body { margin: 0 auto; max-width: 1100px; padding: 12px 20px; font-size: 14px; }
h1 { font-size: 22px; margin: 4px 0; }
h2 { font-size: 17px; margin: 18px 0 6px; border-bottom: 1px solid #999; }
h3 { font-size: 14px; margin: 10px 0 2px; }
.subtitle { color: #555; margin: 0 0 8px; }
table { border-collapse: collapse; }
td, th { padding: 2px 8px; text-align: left; vertical-align: top; }
th { background: #eee; }
#facts th { background: none; font-weight: normal; color: #555; white-space: nowrap; }
#shares td.n, #tag-table td.n { text-align: right; font-variant-numeric: tabular-nums; }
#tag-table td, #tag-table th { border: 1px solid #ccc; }
#tag-table td { white-space: nowrap; }
#tag-table td.pos { font-family: "DejaVu Sans Mono", monospace; }
.swatch { display: inline-block; width: 12px; height: 12px; margin-right: 6px; vertical-align: -1px; }
.sharebar { display: flex; height: 14px; width: 100%; max-width: 600px; margin: 6px 0; border: 1px solid #999; }
.sharebar span { display: block; height: 100%; }
svg { width: 100%; height: auto; display: block; }
svg text { font-family: inherit; font-size: 12px; fill: #222; }
.frame { fill: none; stroke: #666; stroke-width: 1; }
.graticule line { stroke: #ddd; stroke-width: 1; }
.track path { fill: none; stroke-width: 3; stroke-linejoin: round; stroke-linecap: round; }
.outage { stroke: #d7191c; stroke-width: 2; stroke-dasharray: 6 5; }
.tag-marker { fill: #fff; stroke: #000; stroke-width: 2; }
.tag-label { font-size: 13px; font-weight: bold; paint-order: stroke; stroke: #fff; stroke-width: 3px; }
.leader { stroke: #000; stroke-width: 1; }
.plate { fill: #fff; fill-opacity: 0.85; stroke: #999; }
.scale path { fill: none; stroke: #000; stroke-width: 2; }
.north path { fill: #000; }
.north text { font-weight: bold; font-size: 14px; }
.legend-map { margin: 4px 0; }
.legend-map span { margin-right: 14px; white-space: nowrap; }
.series { fill: none; stroke-width: 1.5; stroke-linejoin: round; }
.grid, .tick { stroke: #e4e4e4; }
.outage-shade { fill: #f4b6b6; }
.pause-shade { fill: #dddddd; }
.note { color: #555; font-size: 12px; }
@page { size: A4; margin: 12mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 11px; }
  figure, .plot, #map { break-inside: avoid; }
  #tags { break-before: page; }
  h2, h3 { break-after: avoid; }
}
)";

// Indexed by FixKind's value, so the order must be the enum's, and each name must match what
// fixKindClass puts into the markup.
const char* const kKindClasses[] = {".unknown", ".none", ".gps", ".dgps", ".float", ".fixed"};

// Takes the colours from fixKindColour, so that track, plots, legend and tables agree on the
// colour of a kind.
std::string kindStyles() {
  std::string css;
  for (size_t k = 0; k < kFixKinds; ++k) {
    const char* colour = fixKindColour(static_cast<FixKind>(k));
    css += std::string(".track path") + kKindClasses[k] + " { stroke: " + colour + "; }\n";
    // Both properties are set because SVG shapes are coloured by fill and HTML elements by
    // background. The swatch rule has no space before the kind, as one element carries both
    // classes; the share bar's has one, as its spans lie inside the bar.
    css += std::string(".band") + kKindClasses[k] + ", .lone" + kKindClasses[k] + ", .swatch" +
           kKindClasses[k] + ", .sharebar " + kKindClasses[k] + " { fill: " + colour +
           "; background: " + colour + "; }\n";
  }
  return css;
}

// A whole of zero, as in a survey without times, gives 0.0 % instead of a division by zero.
std::string percent(double part, double whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100 * part / whole : 0.0);
  return text;
}

// Gives the hours, with minutes only when there are some: -8 becomes UTC−8 and 5.5 becomes
// UTC+5:30. The sign is written apart from the number, since the parts are worked out from the
// absolute value; otherwise floor would turn -3.5 into 4 hours.
std::string offsetText(double hours) {
  if (hours == 0) return "UTC";
  char text[32];
  const double whole = std::floor(std::fabs(hours));
  const int minutes = static_cast<int>(std::lround((std::fabs(hours) - whole) * 60));
  std::snprintf(text, sizeof text, minutes ? "UTC%s%.0f:%02d" : "UTC%s%.0f",
                hours < 0 ? "\u2212" : "+", whole, minutes);
  return text;
}

// Adds one row to the facts table. The name is escaped here, but the value goes in as markup,
// because the backups need line breaks in theirs. Callers must escape the text they pass as a
// value.
void fact(std::string& html, const std::string& name, const std::string& value,
          const char* id = nullptr) {
  html += "<tr";
  if (id) html += std::string(" id=\"") + id + "\"";
  html += "><th>" + escaped(name) + "</th><td>" + value + "</td></tr>";
}

std::string summarySection(const Report& report) {
  const ReportSummary& s = report.summary;
  std::string html =
      "<section id=\"summary\"><h1>" + escaped(s.header.empty() ? s.name : s.header) + "</h1>";
  html += "<p class=\"subtitle\">Survey " + escaped(s.name) + "</p><table id=\"facts\">";
  if (!s.header.empty()) fact(html, "Header line", escaped(s.header));
  // Without a time there is no span to print, so a single row says so in place of the UTC, local
  // and duration rows.
  if (s.timed) {
    fact(html, "Receiver time (UTC)",
         escaped(utcInstantText(s.span.start) + " to " + utcInstantText(s.span.end)), "span-utc");
    fact(html, "Local time (" + offsetText(s.hourOffset) + ")",
         escaped(localInstantText(s.span.start, s.hourOffset) + " to " +
                 localInstantText(s.span.end, s.hourOffset)),
         "span-local");
    fact(html, "Duration", durationText(s.durationSeconds()), "duration");
  } else {
    fact(html, "Receiver time", "no record has a time");
  }
  std::string files;
  // File names are escaped one by one while being joined, as fact will not do it.
  for (const std::string& file : s.files) files += (files.empty() ? "" : ", ") + escaped(file);
  fact(html, std::to_string(s.files.size()) + (s.files.size() == 1 ? " file" : " files"), files,
       "files");
  fact(html, "Records",
       std::to_string(s.records) + " (" + std::to_string(s.positions) + " positions, " +
           std::to_string(s.epochs) + " with a time), " + std::to_string(s.segments) +
           (s.segments == 1 ? " segment" : " segments"),
       "records");
  // Outages, recoveries and backups are known from the event log alone. When it was not read the
  // report says they are not known, since a zero would read as a survey without outages.
  if (s.logRead) {
    std::string outages = std::to_string(s.outages);
    // The log gives each outage's length to the second.
    if (s.outages) {
      // Outages that add up to less than one second get words, because a length of zero beside a
      // count above zero would look wrong.
      outages += ", " + (s.outageSeconds < 1 ? "under a second" : durationText(s.outageSeconds)) +
                 " in all";
    }
    fact(html, "Outages", outages, "outages");
    fact(html, "Recoveries", std::to_string(s.recoveries), "recoveries");
    std::string backups = std::to_string(s.backups.size());
    for (const std::string& b : s.backups) backups += "<br>" + escaped(b);
    fact(html, "Backups made", backups, "backups");
  } else {
    fact(html, "Event log", "not found: outages, recoveries and backups not known", "outages");
  }
  html += "</table><h2>Time by fix kind</h2><div class=\"sharebar\">";
  // Shares are parts of the recorded time, not of the duration above, which also spans gaps and
  // pauses.
  const double total = s.recordedSeconds();
  // Best fix first, for the bar and the table alike.
  constexpr FixKind kOrder[] = {FixKind::fixed, FixKind::floatRtk, FixKind::dgps,
                                FixKind::gps,   FixKind::none,     FixKind::unknown};
  for (FixKind kind : kOrder) {
    const double seconds = s.secondsByKind[static_cast<size_t>(kind)];
    // Kinds that took no time get no span, and a total of zero must not reach the division below.
    if (seconds <= 0 || total <= 0) continue;
    char width[32];
    // Three decimals keep narrow parts in proportion: 90 seconds of 3,600 give a width of 2.500%.
    std::snprintf(width, sizeof width, "%.3f%%", 100 * seconds / total);
    html += "<span class=\"" + std::string(fixKindClass(kind)) + "\" style=\"width:" + width +
            "\" title=\"" + fixKindName(kind) + "\"></span>";
  }
  html +=
      "</div><table id=\"shares\"><tr><th>Fix</th><th>Time</th><th>Share</th><th>Records</th></tr>";
  for (FixKind kind : kOrder) {
    const size_t k = static_cast<size_t>(kind);
    // The other kinds keep their row even at zero, so the table has the same shape from one survey
    // to the next; unknown appears just when some record has it.
    if (kind == FixKind::unknown && s.recordsByKind[k] == 0) continue;
    html += "<tr class=\"share\" data-kind=\"" + std::string(fixKindClass(kind)) +
            "\"><td><span class=\"swatch " + fixKindClass(kind) + "\"></span>" + fixKindName(kind) +
            "</td><td class=\"n\">" + durationText(s.secondsByKind[k]) +
            "</td><td class=\"n share-value\">" + percent(s.secondsByKind[k], total) +
            "</td><td class=\"n\">" + std::to_string(s.recordsByKind[k]) + "</td></tr>";
  }
  html +=
      "</table><p class=\"note\">A record holds its fix until the next record of its "
      "segment; the last of a segment holds it for the usual interval between records. "
      "Time without records (gaps, pauses, outages) counts for no kind.</p></section>";
  return html;
}

// The legend lists only kinds that have records, in the order of the summary's table. The drawing
// goes in unescaped, since reportMapSvg returns finished markup.
std::string mapSection(const Survey& survey, const Report& report) {
  std::string html = "<section id=\"map\"><h2>Track</h2><div class=\"legend-map\">";
  constexpr FixKind kOrder[] = {FixKind::fixed, FixKind::floatRtk, FixKind::dgps,
                                FixKind::gps,   FixKind::none,     FixKind::unknown};
  for (FixKind kind : kOrder) {
    if (report.summary.recordsByKind[static_cast<size_t>(kind)] == 0) continue;
    html += "<span><span class=\"swatch " + std::string(fixKindClass(kind)) + "\"></span>" +
            fixKindName(kind) + "</span>";
  }
  // The colour repeats the one of the .outage rule in kStyle; the two must change together.
  html += "<span>\u25cb tagged point</span><span style=\"color:#d7191c\">- - - outage</span></div>";
  html += reportMapSvg(survey, report);
  html +=
      "<p class=\"note\">Local projection centred on the survey: distances are true along the "
      "meridians and the centre parallel. The line breaks at every gap, pause, outage and new "
      "file.</p></section>";
  return html;
}

// A plot's id and drawing go in as they are and only its title is escaped, so reportPlots must
// supply ids that are fit for an attribute.
std::string plotsSection(const Report& report) {
  std::string html = "<section id=\"plots\"><h2>Against receiver time</h2>";
  for (const Plot& plot : reportPlots(report)) {
    html += "<div class=\"plot\" id=\"" + plot.id + "\"><h3>" + escaped(plot.title) + "</h3>" +
            plot.svg + "</div>";
  }
  // The key to the shading appears only when the report has an outage or a pause to shade.
  if (!report.outages.empty() || !report.pauses.empty()) {
    html += "<p class=\"note\">Shaded: outages (red), pauses (grey).</p>";
  }
  return html + "</section>";
}

// Lists the tagged points in the report's order, with times shifted by hourOffset to local time.
std::string tagsSection(const Report& report, double hourOffset) {
  std::string html =
      "<section id=\"tags\"><h2>Tagged points (" + std::to_string(report.tags.size()) + ")</h2>";
  // This early return has to close the section itself, as the closing tag otherwise comes with the
  // table's end.
  if (report.tags.empty()) return html + "<p>No tagged point.</p></section>";
  html +=
      "<table id=\"tag-table\"><tr><th>Tag</th><th>Local time</th><th>Latitude</th>"
      "<th>Longitude</th><th>Fix</th><th>Sats</th><th>HDOP</th><th>Averaged</th>"
      "<th>\u03c3 north (m)</th><th>\u03c3 east (m)</th><th>Source</th></tr>";
  // The eleven cells must stay in the order of the headings above. Coordinates, satellites and
  // deviations are already texts in the report, so nothing is rounded here.
  for (const TaggedPoint& tag : report.tags) {
    html += "<tr class=\"tag\"><td>" + escaped(tag.tag) + "</td><td>" +
            escaped(localInstantText(tag.utc, hourOffset)) + "</td><td class=\"pos\">" +
            escaped(tag.latitude) + "</td><td class=\"pos\">" + escaped(tag.longitude) +
            "</td><td><span class=\"swatch " + fixKindClass(tag.kind) + "\"></span>" +
            fixKindName(tag.kind) + "</td><td class=\"n\">" + escaped(tag.satellites) +
            "</td><td class=\"n\">" + escaped(tag.hdop) + "</td><td class=\"n\">" +
            escaped(tag.averaged) + "</td><td class=\"n\">" + escaped(tag.sdNorth) +
            "</td><td class=\"n\">" + escaped(tag.sdEast) + "</td><td>" + escaped(tag.source) +
            "</td></tr>";
  }
  return html + "</table></section>";
}

}  // namespace

// Writes the whole page in one pass. The head comes first, so the character set is declared before
// the first text that needs it, and the policy is in force before the style and body. Inline
// styles have to be allowed: the style element needs that, and so do the widths of the share bar's
// parts. Scripts have no such allowance and fall under the ban of default-src.
void writeHtmlReport(const Survey& survey, const Report& report, std::ostream& out) {
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; img-src data:\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta name=\"generator\" content=\""
      << escaped(creatorText()) << "\"><title>"
      << escaped(report.summary.header.empty() ? report.summary.name : report.summary.header)
      << " \u2014 survey report</title><style>" << kStyle << kindStyles()
      << "</style></head><body>\n";
  out << summarySection(report) << "\n";
  out << mapSection(survey, report) << "\n";
  out << plotsSection(report) << "\n";
  out << tagsSection(report, report.summary.hourOffset) << "\n";
  out << "<footer class=\"note\">Written by " << escaped(creatorText()) << ".</footer>"
      << "</body></html>\n";
}

}  // namespace fixlog::exporter
