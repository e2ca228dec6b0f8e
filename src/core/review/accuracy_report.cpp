// HTML accuracy report with inline SVG pictures.
#include "core/review/accuracy_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "core/geo/coordinate_format.h"
#include "core/geo/position_statistics.h"
#include "core/geo/units.h"
#include "core/panels/number_text.h"
#include "core/plot/plot_geometry.h"
#include "core/review/accuracy_statistics.h"
#include "core/review/markup_text.h"
#include "core/review/solution_collector.h"

namespace veltrano {

namespace {

// Fits the printable width of A4 at 96 px per inch with 12 mm margins.
constexpr int kChartWidth = 680;
constexpr int kChartHeight = 170;
constexpr int kScatterSize = 330;
constexpr int kMargin = 44; // px left of a chart's plotting area, for the axis labels

std::string Number(double value, int decimals) {
    if (!std::isfinite(value)) return "\xE2\x80\x94"; // an em dash: no value
    return FixedText(value, decimals);
}

std::string ColourText(int type) {
    const PlotColour c = MarkerColour(type);
    std::string text = "#";
    for (const uint8_t v : {c.R, c.G, c.B})
        AppendHexByte(text, v);
    return text;
}

std::string RowKey(int type) {
    return type == kAllTypes ? "all" : std::string(SolutionTypeOption(type));
}

// A round step of about `span` / 4: 1, 2 or 5 times a power of ten.
double NiceStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

void AppendFacts(std::string& out, const SolutionCollector& c, const ReportSource& source) {
    const auto fact = [&out](std::string_view name, std::string_view value) {
        out += "<tr><th>";
        out += name;
        out += "</th><td>";
        AppendEscaped(out, value);
        out += "</td></tr>\n";
    };
    out += "<table class=\"facts\">\n";
    fact("File", source.FileName);
    fact("Receiver", c.Receiver.empty() ? "not reported" : c.Receiver);
    fact("Protocol", source.Protocol);
    std::string span = "unknown";
    if (c.FirstEpoch.Known) {
        span = IsoTimeText(c.FirstEpoch, 1) + " \xE2\x80\x93 " + IsoTimeText(c.LastEpoch, 1) +
               " (" + FixedText(c.LastEpoch.Seconds - c.FirstEpoch.Seconds, 1) + " s)";
    }
    fact("Time span", span);
    fact("Solutions",
         std::to_string(c.Records.size()) + " taken of " + std::to_string(c.Epochs) + " seen");
    const double interval = c.NominalInterval();
    fact("Solution interval", interval > 0 ? FixedText(interval, 3) + " s" : "unknown");
    fact("Filters", source.Filters);
    out += "</table>\n";
}

void AppendAccuracyTable(std::string& out, const std::vector<AccuracyRow>& rows) {
    out += "<table class=\"accuracy\">\n<tr><th></th>";
    for (const AccuracyRow& row : rows) {
        out += "<th>";
        if (row.Type != kAllTypes) {
            out += R"(<span class="swatch" style="background:)" + ColourText(row.Type) +
                   R"("></span>)";
        }
        out += row.Type == kAllTypes ? std::string_view("All") : SolutionTypeLabel(row.Type);
        out += "</th>";
    }
    out += "</tr>\n";
    struct Figure {
        const char* Key;
        const char* Caption;
        std::string (*Text)(const AccuracyRow&);
    };
    static const Figure kFigures[] = {
        {"count", "Count", [](const AccuracyRow& r) { return std::to_string(r.Count); }},
        {"share_pct", "Share, %", [](const AccuracyRow& r) { return Number(r.Share * 100, 1); }},
        {"lat_deg", "Mean latitude, \xC2\xB0",
         [](const AccuracyRow& r) { return Number(r.MeanLatitude * kRadToDeg, 9); }},
        {"lon_deg", "Mean longitude, \xC2\xB0",
         [](const AccuracyRow& r) { return Number(r.MeanLongitude * kRadToDeg, 9); }},
        {"height_m", "Mean height, m",
         [](const AccuracyRow& r) { return Number(r.MeanHeight, 3); }},
        {"std_north_m", "Std. dev. north, m",
         [](const AccuracyRow& r) { return Number(r.StdNorth, 3); }},
        {"std_east_m", "Std. dev. east, m",
         [](const AccuracyRow& r) { return Number(r.StdEast, 3); }},
        {"std_up_m", "Std. dev. up, m", [](const AccuracyRow& r) { return Number(r.StdUp, 3); }},
        {"drms_m", "DRMS, m", [](const AccuracyRow& r) { return Number(r.Drms, 3); }},
        {"2drms_m", "2DRMS, m", [](const AccuracyRow& r) { return Number(r.TwoDrms, 3); }},
        {"panel_rms2d_m", "Statistic panel rms2D, m",
         [](const AccuracyRow& r) { return Number(r.PanelRms2D, 3); }},
        {"panel_rmsh_m", "Statistic panel rmsH, m",
         [](const AccuracyRow& r) { return Number(r.PanelRmsH, 3); }},
        {"cep50_m", "CEP50, m", [](const AccuracyRow& r) { return Number(r.Cep50, 3); }},
        {"cep95_m", "CEP95, m", [](const AccuracyRow& r) { return Number(r.Cep95, 3); }},
        {"r95_m", "R95 (3D), m", [](const AccuracyRow& r) { return Number(r.R95, 3); }},
        {"max_m", "Max. horizontal error, m",
         [](const AccuracyRow& r) { return Number(r.MaxError, 3); }},
        {"ttff_s", "Time to first fix, s",
         [](const AccuracyRow& r) { return Number(r.TimeToFirstFix, 1); }},
        {"gaps", "Gaps", [](const AccuracyRow& r) { return std::to_string(r.Gaps); }},
        {"longest_gap_s", "Longest gap, s",
         [](const AccuracyRow& r) {
             return r.Gaps > 0 ? Number(r.LongestGap, 1) : Number(kNoValue, 0);
         }},
    };
    for (const Figure& figure : kFigures) {
        out += "<tr><th>";
        out += figure.Caption;
        out += "</th>";
        for (const AccuracyRow& row : rows) {
            out += R"(<td id=")" + RowKey(row.Type) + "-" + figure.Key + R"(">)";
            // Without solutions there are no figures, only the count.
            const bool none = row.Count == 0 && figure.Key != std::string_view("count");
            out += none ? Number(kNoValue, 0) : figure.Text(row);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void AppendText(std::string& out, double x, double y, std::string_view anchor,
                std::string_view text) {
    out += R"(<text x=")" + FixedText(x, 1) + R"(" y=")" + FixedText(y, 1) + R"(" text-anchor=")";
    out += anchor;
    out += R"(">)";
    AppendEscaped(out, text);
    out += "</text>";
}

// The horizontal scatter about the mean of all solutions, one dot per pixel and type, with the
// CEP50 and CEP95 circles.
void AppendScatter(std::string& out, std::span<const SolutionRecord> records,
                   const AccuracyRow& all) {
    const double half = kScatterSize / 2.0;
    const double step = NiceStep(2 * std::max(all.MaxError, 1e-3));
    const double range = std::ceil(std::max(all.MaxError, 1e-3) / step) * step; // m to the edge
    const double scale = (half - 4) / range;                                    // px per m
    const double centre = half + 1;
    out += R"(<svg class="scatter" xmlns="http://www.w3.org/2000/svg" width=")" +
           std::to_string(kScatterSize + 2) + R"(" height=")" + std::to_string(kScatterSize + 2) +
           R"(" viewBox="0 0 )" + std::to_string(kScatterSize + 2) + " " +
           std::to_string(kScatterSize + 2) + R"(">)";
    out += R"(<rect x="1" y="1" width=")" + std::to_string(kScatterSize) + R"(" height=")" +
           std::to_string(kScatterSize) + R"(" fill="#fff" stroke="#888"/>)";
    for (double r = step; r <= range + 1e-9; r += step) {
        out += R"(<circle cx=")" + FixedText(centre, 1) + R"(" cy=")" + FixedText(centre, 1) +
               R"(" r=")" + FixedText(r * scale, 1) + R"(" fill="none" stroke="#ddd"/>)";
    }
    out += R"(<line x1="1" y1=")" + FixedText(centre, 1) + R"(" x2=")" +
           std::to_string(kScatterSize + 1) + R"(" y2=")" + FixedText(centre, 1) +
           R"(" stroke="#bbb"/><line x1=")" + FixedText(centre, 1) + R"(" y1="1" x2=")" +
           FixedText(centre, 1) + R"(" y2=")" + std::to_string(kScatterSize + 1) +
           R"(" stroke="#bbb"/>)";
    std::set<std::tuple<int, int, int>> drawn;
    for (const SolutionRecord& r : records) {
        const NorthEast d =
            OffsetFrom(r.Latitude, r.Longitude, r.Height, all.MeanLatitude, all.MeanLongitude);
        const int x = static_cast<int>(std::lround(centre + d.East * scale));
        const int y = static_cast<int>(std::lround(centre - d.North * scale));
        if (!drawn.insert({x, y, r.Type}).second) continue;
        out += R"(<circle cx=")" + std::to_string(x) + R"(" cy=")" + std::to_string(y) +
               R"(" r="1.5" fill=")" + ColourText(r.Type) + R"("/>)";
    }
    for (const auto& [radius, dash] : {std::pair{all.Cep50, "4 2"}, std::pair{all.Cep95, "8 3"}}) {
        out += R"(<circle cx=")" + FixedText(centre, 1) + R"(" cy=")" + FixedText(centre, 1) +
               R"(" r=")" + FixedText(radius * scale, 1) +
               R"(" fill="none" stroke="#000" stroke-dasharray=")" + dash + R"("/>)";
    }
    AppendText(out, centre + 4, 14, "start", "N");
    AppendText(out, kScatterSize - 4, centre - 4, "end",
               "E, rings every " + Number(step, step < 1 ? 3 : 0) + " m");
    out += "</svg>\n";
}

// One value over time as a line broken at the gaps, with its range and the time at both ends.
void AppendSeries(std::string& out, std::span<const SolutionRecord> records, double interval,
                  const char* unit, double (*value)(const SolutionRecord&)) {
    std::vector<size_t> used;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < records.size(); ++i) {
        const double v = value(records[i]);
        if (!std::isfinite(v)) continue;
        used.push_back(i);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const int plotWidth = kChartWidth - kMargin - 8;
    const int plotHeight = kChartHeight - 24;
    out += R"(<svg class="series" xmlns="http://www.w3.org/2000/svg" width=")" +
           std::to_string(kChartWidth) + R"(" height=")" + std::to_string(kChartHeight) +
           R"(" viewBox="0 0 )" + std::to_string(kChartWidth) + " " + std::to_string(kChartHeight) +
           R"("><rect x=")" + std::to_string(kMargin) + R"(" y="4" width=")" +
           std::to_string(plotWidth) + R"(" height=")" + std::to_string(plotHeight) +
           R"(" fill="#fff" stroke="#888"/>)";
    if (used.empty()) {
        AppendText(out, kMargin + plotWidth / 2.0, plotHeight / 2.0, "middle", "no values");
        out += "</svg>\n";
        return;
    }
    if (high - low < 1e-6) {
        low -= 0.5;
        high += 0.5;
    }
    // Time when every record has one, else the record's place in the run.
    const bool timed =
        std::all_of(used.begin(), used.end(), [&](size_t i) { return records[i].Time.Known; });
    const auto xOf = [&](size_t i) {
        return timed ? records[i].Time.Seconds : static_cast<double>(i);
    };
    const double x0 = xOf(used.front());
    const double xSpan = std::max(xOf(used.back()) - x0, 1e-9);
    std::string path;
    int lastX = -1, lastY = -1;
    for (size_t k = 0; k < used.size(); ++k) {
        const size_t i = used[k];
        const int x = kMargin + static_cast<int>(std::lround((xOf(i) - x0) / xSpan * plotWidth));
        const int y = 4 + static_cast<int>(
                              std::lround((high - value(records[i])) / (high - low) * plotHeight));
        const bool newPiece = k == 0 || used[k - 1] + 1 != i ||
                              IsGap(records[used[k - 1]].Time, records[i].Time, interval);
        if (!newPiece && x == lastX && y == lastY) continue;
        path += newPiece ? 'M' : 'L';
        path += std::to_string(x) + ' ' + std::to_string(y);
        lastX = x;
        lastY = y;
    }
    out += R"(<path d=")" + path + R"(" fill="none" stroke="#1f5fbf" stroke-width="1"/>)";
    AppendText(out, kMargin - 4, 14, "end", Number(high, 1));
    AppendText(out, kMargin - 4, plotHeight + 4, "end", Number(low, 1));
    AppendText(out, kMargin - 4, plotHeight / 2.0 + 8, "end", unit);
    const std::string first = timed ? IsoTimeText(records[used.front()].Time, 0) : "first";
    const std::string last = timed ? IsoTimeText(records[used.back()].Time, 0) : "last";
    AppendText(out, kMargin, kChartHeight - 4, "start", first);
    AppendText(out, kMargin + plotWidth, kChartHeight - 4, "end", last);
    out += "</svg>\n";
}

constexpr char kStyle[] =
    "body{font-family:'Liberation Sans',Arial,sans-serif;font-size:10pt;margin:0 auto;"
    "max-width:186mm;color:#000}"
    "h1{font-size:15pt;margin:4mm 0 2mm}h2{font-size:11pt;margin:4mm 0 1mm}"
    "table{border-collapse:collapse}th,td{padding:1px 6px;border:1px solid #bbb}"
    "th{text-align:left;font-weight:normal;background:#f2f2f2}"
    "table.accuracy td{text-align:right;font-variant-numeric:tabular-nums}"
    ".swatch{display:inline-block;width:8px;height:8px;margin-right:4px}"
    ".pictures{display:flex;gap:4mm;align-items:flex-start}"
    ".scatterbox{flex:0 0 68mm}.seriesbox{flex:1 1 0;min-width:0}"
    ".legend{font-size:8pt;color:#444}svg{max-width:100%;height:auto}"
    "svg text{font-size:10px;font-family:inherit}"
    "@page{size:A4;margin:12mm}"
    "@media print{body{max-width:none}h2,table,svg,.pictures{break-inside:avoid}}";

} // namespace

void AppendAccuracyReport(std::string& out, const SolutionCollector& collector,
                          const ReportSource& source) {
    const std::vector<AccuracyRow> rows = AccuracyTable(collector);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Accuracy "
           "report \xE2\x80\x93 ";
    AppendEscaped(out, source.FileName);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>Accuracy report</h1>\n";
    AppendFacts(out, collector, source);
    out += "<h2>Accuracy by solution type</h2>\n";
    AppendAccuracyTable(out, rows);
    out += R"(<p class="legend">Mean position as the statistic panel computes it over the same )"
           "solutions; standard deviations of the solutions about it (population: divided by "
           "the count); DRMS the root of the sum of the north and east variances, 2DRMS twice "
           "DRMS. The statistic panel's rms2D and rmsH come from its running fold and read low "
           "over few solutions. CEP50, CEP95: radius "
           "about the mean position holding 50 % and 95 % of the solutions (nearest rank of the "
           "sorted horizontal distances); R95 the same 95 % radius with the height difference "
           "included. A gap is a break longer than one and a half solution intervals; time to "
           "first fix counts from the first solution seen.</p>\n";
    const double interval = collector.NominalInterval();
    const std::span<const SolutionRecord> records = collector.Records;
    // The scatter beside the two series: the whole report fits one A4 page.
    out += "<div class=\"pictures\">\n<div class=\"scatterbox\"><h2>Scatter about the mean "
           "position</h2>\n";
    if (!records.empty()) {
        AppendScatter(out, records, rows.front());
    } else {
        out += "<p>No solution was taken.</p>\n";
    }
    out += "</div>\n<div class=\"seriesbox\"><h2>Height over time</h2>\n";
    AppendSeries(out, records, interval, "m", [](const SolutionRecord& r) {
        return r.HasHeight && r.Height != 0 ? r.Height : kNoValue;
    });
    out += "<h2>Mean S/N of the satellites in view</h2>\n";
    AppendSeries(out, records, interval, "dB-Hz",
                 [](const SolutionRecord& r) { return r.MeanSnr; });
    out += "</div>\n</div>\n</body>\n</html>\n";
}

} // namespace veltrano
