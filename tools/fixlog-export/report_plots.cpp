/*
 * Draws a report's records as SVG plots over UTC time, all on the same horizontal scale. Each plot
 * takes its Axes from the report's span, then writes the svg tag, the shading, frame and ticks,
 * and last its own marks, since SVG paints later elements over earlier ones. Line plots need one
 * pass over the values to settle the vertical scale before a second can build the paths. The fix
 * plot collects a bit mask for each pixel column and draws the runs of set bits. In a series NaN
 * stands for no value.
 */
#include "report_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "report_markup.h"

namespace fixlog::exporter {
namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 64, kRight = 900;  // the legend goes right of the plot
constexpr double kTop = 8;

// Maps times and values to drawing units. Both divisions need a range that is not empty:
// timeAxes() sees to it for time and linePlot() for values, while fixPlot() keeps the default 0 to
// 1.
struct Axes {
  UtcSeconds from = 0, to = 1;
  double height = 150;  // of the plot area
  double low = 0, high = 1;
  double x(UtcSeconds t) const { return kLeft + (t - from) / (to - from) * (kRight - kLeft); }
  double y(double v) const { return kTop + height - (v - low) / (high - low) * height; }
  // Whole units from the plot's left edge, 0 to 836 for a time within the span. A time outside it
  // gives a number beyond these, so a caller that indexes with the result must clamp it.
  int column(UtcSeconds t) const {
    return static_cast<int>(std::floor((t - from) / (to - from) * (kRight - kLeft)));
  }
};

Axes timeAxes(const Report& report, double height) {
  Axes axes;
  axes.height = height;
  axes.from = report.summary.span.start;
  axes.to = report.summary.span.end;
  // A report of a single instant would otherwise divide by zero in x() and column().
  if (axes.to - axes.from < 1) axes.to = axes.from + 1;
  return axes;
}

// Steps of the time axis, seconds, the first giving at most eight ticks.
double timeStep(double extent) {
  for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0,
                      3600.0, 7200.0, 10800.0, 21600.0, 43200.0, 86400.0}) {
    if (extent / step <= 8) return step;
  }
  // Beyond eight days the step is in whole days: 20 days give 2.5, rounded up to 3.
  return std::ceil(extent / 8 / 86400) * 86400;
}

// The least of 1, 2, 5 or 10 times a power of ten that is no less than a quarter of the extent: 13
// gives 3.25 and so a step of 5, 30 gives 7.5 and so 10. The extent must be above zero for the
// logarithm.
double valueStep(double extent) {
  const double rough = extent / 4;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

std::string tickText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string open(const Axes& axes, const std::string& id) {
  const double height = kTop + axes.height + 26;
  return "<svg id=\"" + id + "-drawing\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         pixels(kWidth) + " " + pixels(height) + "\" role=\"img\">";
}

// The shading of outages and pauses, the frame and the time axis's ticks.
std::string background(const Report& report, const Axes& axes) {
  std::string svg;
  auto shade = [&](const TimeSpan& span, const char* kind, const std::string& title) {
    // Cut to the plot's sides, and widened to 2 units where there is room, so that a short span in
    // a long recording can still be seen.
    const double x1 = std::max(kLeft, axes.x(span.start));
    const double x2 = std::min(kRight, std::max(axes.x(span.end), x1 + 2));
    svg += "<rect class=\"" + std::string(kind) + "\" x=\"" + pixels(x1) + "\" y=\"" +
           pixels(kTop) + "\" width=\"" + pixels(x2 - x1) + "\" height=\"" + pixels(axes.height) +
           "\"><title>" + title + "</title></rect>";
  };
  for (const Outage& outage : report.outages) {
    // From the last record before it: what the plots lack is the records.
    TimeSpan missing = outage.span;
    // The binary search needs the epochs in order of time. It finds the first record not before
    // the outage, and the one ahead of that is where the plotted data stops. The title still gives
    // the outage's own length.
    auto after = std::partition_point(report.epochs.begin(), report.epochs.end(),
                                      [&](const Epoch& e) { return e.utc < outage.span.start; });
    if (after != report.epochs.begin()) missing.start = std::prev(after)->utc;
    shade(missing, "outage-shade",
          "outage of " + durationText(outage.span.end - outage.span.start) +
              (outage.recovered ? "" : ", not recovered"));
  }
  for (const TimeSpan& pause : report.pauses) {
    shade(pause, "pause-shade", "pause of " + durationText(pause.end - pause.start));
  }
  svg += "<rect class=\"frame\" x=\"" + pixels(kLeft) + "\" y=\"" + pixels(kTop) + "\" width=\"" +
         pixels(kRight - kLeft) + "\" height=\"" + pixels(axes.height) + "\"/>";
  const double step = timeStep(axes.to - axes.from);
  const double bottom = kTop + axes.height;
  // Rounding the start up to a multiple of the step puts the ticks on round UTC times: with a step
  // of 600, a span from 10:45:01 gets its first tick at 10:50.
  for (double t = std::ceil(axes.from / step) * step; t <= axes.to; t += step) {
    const double x = axes.x(t);
    // Over more than a day a tick says its date too.
    const std::string instant = utcInstantText(t);
    const std::string label =
        axes.to - axes.from > 86400 ? instant.substr(5, 11) : instant.substr(11, step < 60 ? 8 : 5);
    svg += "<line class=\"tick\" x1=\"" + pixels(x) + "\" x2=\"" + pixels(x) + "\" y1=\"" +
           pixels(kTop) + "\" y2=\"" + pixels(bottom + 4) + "\"/><text class=\"axis\" x=\"" +
           pixels(x) + "\" y=\"" + pixels(bottom + 17) + "\" text-anchor=\"middle\">" + label +
           "</text>";
  }
  svg += "<text class=\"axis\" x=\"" + pixels(kRight + 8) + "\" y=\"" + pixels(bottom + 17) +
         "\">UTC</text>";
  return svg;
}

// The least and greatest value of each pixel column, in the order they came,
// as one path; it breaks at a new segment and at a record without a value.
std::string seriesPath(const std::vector<Epoch>& epochs, const Axes& axes,
                       const std::function<double(const Epoch&)>& value) {
  std::string d;
  bool drawing = false;
  int column = -1;
  size_t segment = 0;
  size_t lowAt = 0, highAt = 0;
  bool pending = false;
  auto point = [&](size_t i) {
    d += (drawing ? "L" : "M") + pixels(axes.x(epochs[i].utc)) + " " +
         pixels(axes.y(value(epochs[i])));
    drawing = true;
  };
  // Writes the column's extremes in record order, so the line runs the way the values went: 5, 9,
  // 3 in one column gives 9, then 3. One point does when both are the same record.
  auto flush = [&] {
    if (!pending) return;
    point(std::min(lowAt, highAt));
    if (lowAt != highAt) point(std::max(lowAt, highAt));
    pending = false;
  };
  for (size_t i = 0; i < epochs.size(); ++i) {
    const double v = value(epochs[i]);
    const int c = axes.column(epochs[i].utc);
    if (std::isnan(v) || epochs[i].segment != segment || c != column) {
      // The column just ended must be written before drawing is cleared, or its points would start
      // a new subpath instead of continuing their own line. A mere change of column leaves drawing
      // set, so the line runs on.
      flush();
      if (std::isnan(v) || epochs[i].segment != segment) drawing = false;
      segment = epochs[i].segment;
      column = c;
    }
    if (std::isnan(v)) continue;
    if (!pending) {
      lowAt = highAt = i;
      pending = true;
    } else {
      if (v < value(epochs[lowAt])) lowAt = i;
      if (v > value(epochs[highAt])) highAt = i;
    }
  }
  flush();
  return d;
}

struct Series {
  const char* name;
  const char* colour;
  std::function<double(const Epoch&)> value;
};

std::optional<Plot> linePlot(const Report& report, const std::string& id, const std::string& title,
                             const std::string& unit, const std::vector<Series>& series) {
  double high = 0;
  bool any = false;
  for (const Epoch& epoch : report.epochs) {
    for (const Series& s : series) {
      const double v = s.value(epoch);
      if (!std::isnan(v)) high = std::max(high, v), any = true;
    }
  }
  if (!any) return std::nullopt;
  Axes axes = timeAxes(report, 130);
  // The floor of 1e-3 keeps the logarithm in valueStep() finite when the greatest value is 0; the
  // axis then ends at one step. A greatest value of 13 gives a step of 5 and an axis up to 15.
  const double step = valueStep(std::max(high, 1e-3));
  axes.high = std::ceil(high / step) * step;
  if (axes.high <= 0) axes.high = step;
  std::string svg = open(axes, id) + background(report, axes);
  // Half a step of slack keeps the top grid line when adding a step such as 0.1 over and over ends
  // slightly above the axis's end.
  for (double v = 0; v <= axes.high + step / 2; v += step) {
    const double y = axes.y(v);
    svg += "<line class=\"grid\" x1=\"" + pixels(kLeft) + "\" x2=\"" + pixels(kRight) + "\" y1=\"" +
           pixels(y) + "\" y2=\"" + pixels(y) + "\"/><text class=\"axis\" x=\"" +
           pixels(kLeft - 6) + "\" y=\"" + pixels(y + 4) + "\" text-anchor=\"end\">" + tickText(v) +
           "</text>";
  }
  double legendY = kTop + 12;
  for (const Series& s : series) {
    svg += "<path class=\"series\" stroke=\"" + std::string(s.colour) + "\" d=\"" +
           seriesPath(report.epochs, axes, s.value) + "\"/>";
    svg += "<rect x=\"" + pixels(kRight + 8) + "\" y=\"" + pixels(legendY - 8) +
           "\" width=\"14\" height=\"4\" fill=\"" + s.colour + "\"/><text class=\"legend\" x=\"" +
           pixels(kRight + 26) + "\" y=\"" + pixels(legendY - 3) + "\">" + s.name + "</text>";
    legendY += 16;
  }
  if (!unit.empty()) {
    svg += "<text class=\"axis\" x=\"" + pixels(kRight + 8) + "\" y=\"" +
           pixels(kTop + axes.height - 4) + "\">" + unit + "</text>";
  }
  return Plot{id, title, svg + "</svg>"};
}

// The fix kinds as bands, one row a kind: a column shows every kind its
// records had, so a single float epoch in a fixed hour still shows.
Plot fixPlot(const Report& report) {
  // From the top down. The unknown kind has to stay last, because its row is left out by
  // shortening the count of rows.
  constexpr FixKind kRows[] = {FixKind::fixed, FixKind::floatRtk, FixKind::dgps,
                               FixKind::gps,   FixKind::none,     FixKind::unknown};
  constexpr double kRow = 16;
  Axes axes = timeAxes(report, kRow * 6);
  std::string svg = open(axes, "plot-fix") + background(report, axes);
  // One more than the plot's width, as column() gives 836 for a record at the very end of the
  // span.
  const int columns = static_cast<int>(kRight - kLeft) + 1;
  std::vector<unsigned> present(static_cast<size_t>(columns), 0);
  for (size_t i = 0; i < report.epochs.size(); ++i) {
    const Epoch& epoch = report.epochs[i];
    // A record holds its kind until the next of its segment.
    const bool last =
        i + 1 == report.epochs.size() || report.epochs[i + 1].segment != epoch.segment;
    const UtcSeconds until = last ? epoch.utc : report.epochs[i + 1].utc;
    const int from = std::clamp(axes.column(epoch.utc), 0, columns - 1);
    // Up to the column before the next record's, but at least its own: a record in column 10 with
    // the next in 15 fills 10 to 14, and the last of a segment fills one column.
    const int to = std::clamp(std::max(from, axes.column(until) - 1), 0, columns - 1);
    for (int c = from; c <= to; ++c)
      present[static_cast<size_t>(c)] |= 1u << static_cast<int>(epoch.kind);
  }
  // The last row, records without a quality row, only when there are some.
  const size_t rows = report.summary.recordsByKind[static_cast<size_t>(FixKind::unknown)]
                          ? std::size(kRows)
                          : std::size(kRows) - 1;
  for (size_t row = 0; row < rows; ++row) {
    const FixKind kind = kRows[row];
    const double y = kTop + kRow * static_cast<double>(row);
    svg += "<text class=\"axis\" x=\"" + pixels(kLeft - 6) + "\" y=\"" + pixels(y + kRow - 4) +
           "\" text-anchor=\"end\">" + (kind == FixKind::unknown ? "no row" : fixKindName(kind)) +
           "</text>";
    const unsigned bit = 1u << static_cast<int>(kind);
    for (int c = 0; c < columns;) {
      if (!(present[static_cast<size_t>(c)] & bit)) {
        ++c;
        continue;
      }
      // Neighbouring columns become one rectangle, which keeps the markup small: columns 10 to 14
      // give x 74 and width 5.
      int end = c;
      while (end + 1 < columns && (present[static_cast<size_t>(end + 1)] & bit)) ++end;
      svg += "<rect class=\"band " + std::string(fixKindClass(kind)) + "\" x=\"" +
             pixels(kLeft + c) + "\" y=\"" + pixels(y + 2) + "\" width=\"" + pixels(end - c + 1) +
             "\" height=\"" + pixels(kRow - 4) + "\"/>";
      c = end + 1;
    }
  }
  return Plot{"plot-fix", "Fix kind", svg + "</svg>"};
}

}  // namespace

std::vector<Plot> reportPlots(const Report& report) {
  std::vector<Plot> plots;
  if (report.epochs.empty()) return plots;
  plots.push_back(fixPlot(report));
  // linePlot() returns nothing when no record has a value for its series, and the page then goes
  // without that plot.
  auto add = [&plots](std::optional<Plot> plot) {
    if (plot) plots.push_back(std::move(*plot));
  };
  add(linePlot(report, "plot-satellites", "Satellites in use", "",
               {{"satellites", "#3060a0", [](const Epoch& e) { return e.satellites; }}}));
  add(linePlot(report, "plot-dop", "Dilution of precision", "",
               {{"HDOP", "#1f77b4", [](const Epoch& e) { return e.hdop; }},
                {"PDOP", "#9467bd", [](const Epoch& e) { return e.pdop; }},
                {"VDOP", "#8c564b", [](const Epoch& e) { return e.vdop; }}}));
  add(linePlot(report, "plot-sigma", "GST error estimates (1\u03c3)", "m",
               {{"\u03c3 lat", "#1f77b4", [](const Epoch& e) { return e.sigmaLatitude; }},
                {"\u03c3 lon", "#ff7f0e", [](const Epoch& e) { return e.sigmaLongitude; }},
                {"\u03c3 alt", "#2ca02c", [](const Epoch& e) { return e.sigmaAltitude; }}}));
  add(linePlot(report, "plot-age", "Age of corrections", "s",
               {{"age", "#7f3f98", [](const Epoch& e) { return e.correctionAge; }}}));
  return plots;
}

}  // namespace fixlog::exporter
