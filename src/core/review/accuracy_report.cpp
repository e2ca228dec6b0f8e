// HTML accuracy report with inline SVG pictures.
#include "core/review/accuracy_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "core/geo/coordinate_format.h"
#include "core/geo/position_statistics.h"
#include "core/geo/units.h"
#include "core/panels/statistic_filter.h"
#include "core/plot/plot_geometry.h"
#include "core/review/accuracy_statistics.h"
#include "core/review/markup_text.h"
#include "core/review/report_events.h"
#include "core/review/solution_collector.h"
#include "core/text/number_text.h"
#include "core/watch/watch_event.h"

namespace veltrano {

namespace {

// The pictures are drawn at the size they print (96 px per inch on A4 within 12 mm margins:
// the scatter's box is 62 mm, the series' 120 mm), so their text keeps its size on paper.
constexpr int kChartWidth = 450;
// The box and pictures below are sized in CSS pixels at 96 per inch.
constexpr int kChartHeight = 120;
constexpr int kScatterSize = 230;
constexpr int kMargin = 44;     // px left of a chart's plotting area, for the axis labels
constexpr int kFontPx = 10;     // of the pictures' text, as printed
constexpr int kScatterCell = 2; // px: one dot per cell and type keeps the page small

// Any non-finite value, such as NaN or infinity, prints as an em dash instead of digits.
std::string Number(double value, int decimals) {
    if (!std::isfinite(value)) return "\xE2\x80\x94"; // an em dash: no value
    return FixedText(value, decimals);
}

// Writes '#' and then red, green and blue in that order, each through AppendHexByte.
std::string ColourText(int type) {
    const Rgb c = MarkerColour(type);
    std::string text = "#";
    for (const uint8_t v : {c.Red, c.Green, c.Blue})
        AppendHexByte(text, v);
    return text;
}

// Gives the prefix of the table cells' ids, such as "all-count".
std::string RowKey(int type) {
    return type == kAllTypes ? "all" : std::string(SolutionTypeOption(type));
}

// A round step of about `span` / 4: 1, 2 or 5 times a power of ten.
double NiceStep(double span) {
    // Zero, negative, NaN or infinite spans give 1. For example, a span of 7 gives a raw step of
    // 1.75, so 2. A span of 30 gives 7.5, which is above 5, so 10.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

// The run's facts, two to a row where they are short, to keep the page to one sheet.
void AppendFacts(std::string& out, const SolutionCollector& c, const ReportSource& source) {
    // Only the value is escaped; the name goes in as written, so callers pass fixed captions. A
    // wide cell spans three columns, filling a row of the four-column table.
    const auto cell = [&out](std::string_view name, std::string_view value, bool wide) {
        out += "<th>";
        out += name;
        out += wide ? "</th><td colspan=\"3\">" : "</th><td>";
        AppendEscaped(out, value);
        out += "</td>";
    };
    const auto pair = [&](std::string_view name, std::string_view value, std::string_view name2,
                          std::string_view value2) {
        out += "<tr>";
        cell(name, value, false);
        cell(name2, value2, false);
        out += "</tr>\n";
    };
    const auto wide = [&](std::string_view name, std::string_view value) {
        out += "<tr>";
        cell(name, value, true);
        out += "</tr>\n";
    };
    out += "<table class=\"facts\">\n";
    // A MadeAt of 0 means the report takes the current time, in whole seconds since the epoch.
    const auto made = source.MadeAt != 0 ? source.MadeAt
                                         : std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count();
    // An empty Program is written as "veltrano".
    pair("Made by",
         (source.Program.empty() ? std::string("veltrano") : source.Program) + " on " +
             IsoTimeText({true, true, static_cast<double>(made)}, 0),
         "File", source.FileName);
    pair("Receiver", c.Receiver.empty() ? "not reported" : c.Receiver, "Protocol", source.Protocol);
    // A non-positive interval is written as "unknown".
    const double interval = c.NominalInterval();
    pair("Solutions",
         std::to_string(c.Records.size()) + " taken of " + std::to_string(c.Epochs) + " seen",
         "Solution interval", interval > 0 ? FixedText(interval, 3) + " s" : "unknown");
    std::string span = "unknown";
    if (c.FirstEpoch.Known) {
        // The en dash joins the first and last epochs. The span in seconds follows at one decimal.
        span = IsoTimeText(c.FirstEpoch, 1) + " \xE2\x80\x93 " + IsoTimeText(c.LastEpoch, 1) +
               " (" + FixedText(c.LastEpoch.Seconds - c.FirstEpoch.Seconds, 1) + " s)";
    }
    wide("Time span", span);
    wide("Filters", source.Filters);
    std::string known = "none given: precision about the mean position only";
    if (source.Reference) {
        const ReferencePoint& ref = *source.Reference;
        // The known point is held in radians and printed in degrees to nine decimals, with its
        // height to three.
        known = Number(ref.RefLatitude * kRadToDeg, 9) + "\xC2\xB0, " +
                Number(ref.RefLongitude * kRadToDeg, 9) + "\xC2\xB0, " + Number(ref.RefHeight, 3) +
                " m";
    }
    pair("Datum", "WGS-84, degrees", "Known point", known);
    wide("Heights", HeightReferenceText(source.Protocol));
    out += "</table>\n";
}

// The table has one column per row of `rows`. Each Figure gives a row of the table: its key names
// the cells' ids and its Text renders one row's value.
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
        // A plain function pointer, so each captureless lambda below converts to it.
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
        {"r95_m", "R95 (horizontal 95 %), m",
         [](const AccuracyRow& r) { return Number(r.R95, 3); }},
        {"3d95_m", "3-D 95 %, m", [](const AccuracyRow& r) { return Number(r.Spatial95, 3); }},
        {"max_m", "Max. horizontal error, m",
         [](const AccuracyRow& r) { return Number(r.MaxError, 3); }},
        {"ttff_s", "Time to first fix, s",
         [](const AccuracyRow& r) { return Number(r.TimeToFirstFix, 1); }},
        {"gaps", "Gaps", [](const AccuracyRow& r) { return std::to_string(r.Gaps); }},
        {"longest_gap_s", "Longest gap, s",
         [](const AccuracyRow& r) {
             // With no gaps, kNoValue is printed rather than LongestGap.
             return r.Gaps > 0 ? Number(r.LongestGap, 1) : Number(kNoValue, 0);
         }},
    };
    static const Figure kAgainstReference[] = {
        {"ref_north_m", "Mean offset north of the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefNorth, 3); }},
        {"ref_east_m", "Mean offset east of the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefEast, 3); }},
        {"ref_up_m", "Mean offset above the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefUp, 3); }},
        {"ref_cep50_m", "CEP50 about the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefCep50, 3); }},
        {"ref_r95_m", "R95 about the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefR95, 3); }},
        {"ref_3d95_m", "3-D 95 % about the known point, m",
         [](const AccuracyRow& r) { return Number(r.RefSpatial95, 3); }},
    };
    // A copy, so the reference rows can go in without touching the static table. HasReference is
    // read from the first row only.
    std::vector<Figure> figures(std::begin(kFigures), std::end(kFigures));
    if (!rows.empty() && rows.front().HasReference)
        figures.insert(
            std::find_if(figures.begin(), figures.end(),
                         [](const Figure& f) { return f.Key == std::string_view("ttff_s"); }),
            std::begin(kAgainstReference), std::end(kAgainstReference));
    for (const Figure& figure : figures) {
        out += "<tr><th>";
        out += figure.Caption;
        out += "</th>";
        for (const AccuracyRow& row : rows) {
            // For example, the all-types CEP50 cell gets the id "all-cep50_m". Keys are compared
            // as string_views, so by content and not by pointer.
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
    // Coordinates are written with one decimal. The text is escaped, but the anchor is not.
    out += R"(<text x=")" + FixedText(x, 1) + R"(" y=")" + FixedText(y, 1) + R"(" text-anchor=")";
    out += anchor;
    out += R"(" font-size=")" + std::to_string(kFontPx) + R"(">)";
    AppendEscaped(out, text);
    out += "</text>";
}

// The horizontal scatter about the mean of all solutions, one dot per cell and type (so the
// page stays small whatever the count), with the CEP50 and R95 circles.
void AppendScatter(std::string& out, std::span<const SolutionRecord> records,
                   const AccuracyRow& all) {
    const double half = kScatterSize / 2.0;
    // The ring step is a round number near half the largest error, so there are about two rings.
    // The 1e-3 floor keeps a zero error from dividing by zero.
    const double step = NiceStep(2 * std::max(all.MaxError, 1e-3));
    // For example, a MaxError of 3 gives a step of NiceStep(6) = 2 and a range of 4. The scale
    // below is then (115 - 4) / 4 = 27.75 px per m.
    const double range = std::ceil(std::max(all.MaxError, 1e-3) / step) * step; // m to the edge
    const double scale = (half - 4) / range;                                    // px per m
    // Centred on 116 because the box starts at 1 and the picture is kScatterSize + 2 wide.
    const double centre = half + 1;
    const std::string size = std::to_string(kScatterSize + 2);
    out += R"(<svg class="scatter" xmlns="http://www.w3.org/2000/svg" width=")" + size +
           R"(" height=")" + size + R"(" viewBox="0 0 )" + size + " " + size + R"(">)";
    out += R"(<rect x="1" y="1" width=")" + std::to_string(kScatterSize) + R"(" height=")" +
           std::to_string(kScatterSize) + R"(" fill="#fff" stroke="#888"/>)";
    // The 1e-9 tolerance keeps float sums of the step from skipping the ring at the range itself.
    for (double r = step; r <= range + 1e-9; r += step) {
        out += R"(<circle cx=")" + FixedText(centre, 1) + R"(" cy=")" + FixedText(centre, 1) +
               R"(" r=")" + FixedText(r * scale, 1) + R"(" fill="none" stroke="#ddd"/>)";
    }
    out += R"(<line x1="1" y1=")" + FixedText(centre, 1) + R"(" x2=")" + size + R"(" y2=")" +
           FixedText(centre, 1) + R"(" stroke="#bbb"/><line x1=")" + FixedText(centre, 1) +
           R"(" y1="1" x2=")" + FixedText(centre, 1) + R"(" y2=")" + size + R"(" stroke="#bbb"/>)";
    // Per type a path of dots (round caps on tiny strokes), each cell drawn once.
    constexpr int kCells = kScatterSize / kScatterCell + 2;
    for (const int type : kReportedTypes) {
        // Cleared for each type, so two types may each draw a dot in the same cell.
        std::vector<bool> drawn(static_cast<size_t>(kCells) * kCells);
        std::string dots;
        for (const SolutionRecord& r : records) {
            if (r.Type != type) continue;
            const NorthEast d =
                OffsetFrom(r.Latitude, r.Longitude, r.Height, all.MeanLatitude, all.MeanLongitude);
            const long x = std::lround(centre + d.East * scale);
            // Screen y grows downward, so north is subtracted. For example, 1 m north at 27.75 px
            // per m puts y at 88.25, which rounds to 88.
            const long y = std::lround(centre - d.North * scale);
            const long cx = x / kScatterCell, cy = y / kScatterCell;
            // The negative tests come first because integer division truncates toward zero: an x
            // of -1 would otherwise fall into cell 0.
            if (x < 0 || y < 0 || cx >= kCells || cy >= kCells) continue;
            const auto cell = static_cast<size_t>(cy * kCells + cx);
            if (drawn[cell]) continue;
            drawn[cell] = true;
            // Moves to the cell's corner and draws a 0.1 px stroke. With the round cap and a width
            // of 3, it shows as a dot.
            dots += 'M' + std::to_string(cx * kScatterCell) + ' ' +
                    std::to_string(cy * kScatterCell) + "h.1";
        }
        if (dots.empty()) continue;
        out += R"(<path d=")" + dots + R"(" stroke=")" + ColourText(type) +
               R"(" stroke-width="3" stroke-linecap="round" fill="none"/>)";
    }
    // CEP50 is drawn short-dashed and R95 long-dashed, both about the same centre as the rings.
    for (const auto& [radius, dash] : {std::pair{all.Cep50, "4 2"}, std::pair{all.R95, "8 3"}}) {
        out += R"(<circle cx=")" + FixedText(centre, 1) + R"(" cy=")" + FixedText(centre, 1) +
               R"(" r=")" + FixedText(radius * scale, 1) +
               R"(" fill="none" stroke="#000" stroke-dasharray=")" + dash + R"("/>)";
    }
    AppendText(out, centre + 4, 14, "start", "N");
    // Steps below 1 m get three decimals, so 0.2 prints as "0.200".
    AppendText(out, kScatterSize - 4, centre - 4, "end",
               "E, rings every " + Number(step, step < 1 ? 3 : 0) + " m");
    out += "</svg>\n";
}

// The points of one pixel column of a line: where it enters and leaves, its lowest and
// highest. Drawing these four keeps the line's shape however many values share the column.
struct ColumnPoints {
    // Start sets First, Low, High and Last to one y, and Add only widens Low and High. So Low
    // equal to High means every y in the column equals First.
    int X = -1, First = 0, Low = 0, High = 0, Last = 0;
    bool Open = false;
    void Start(int x, int y) { *this = {x, y, y, y, y, true}; }
    void Add(int y) {
        Low = std::min(Low, y);
        High = std::max(High, y);
        Last = y;
    }
    // Draws First, then Low, High and Last. For the y values 10, 14, 12 it writes 10, L 10, L 14,
    // L 12. A column whose y values are all the same writes First alone.
    void AppendTo(std::string& path, bool newPiece) const {
        const auto point = [&](char command, int y) {
            path += command;
            path += std::to_string(X) + ' ' + std::to_string(y);
        };
        point(newPiece ? 'M' : 'L', First);
        for (const int y : {Low, High, Last})
            if (y != First || Low != High) point('L', y);
    }
};

// One value over time as a line broken at the gaps that show, with its range and the time at
// both ends. At most a few points per pixel column are drawn; the range is of every value.
void AppendSeries(std::string& out, std::span<const SolutionRecord> records, double interval,
                  const char* unit, double (*value)(const SolutionRecord&)) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    // After this loop, first and last hold the first and last indices with a finite value; first
    // stays at size() when none has one.
    size_t first = records.size(), last = 0;
    bool timed = true; // time when every record with a value has one, else its place in the run
    for (size_t i = 0; i < records.size(); ++i) {
        const double v = value(records[i]);
        if (!std::isfinite(v)) continue;
        first = std::min(first, i);
        last = i;
        timed = timed && records[i].Time.Known;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // With these constants the plot is 398 by 96 px, inside a frame that starts at x 44 and y 4.
    const int plotWidth = kChartWidth - kMargin - 8;
    const int plotHeight = kChartHeight - 24;
    out += R"(<svg class="series" xmlns="http://www.w3.org/2000/svg" width=")" +
           std::to_string(kChartWidth) + R"(" height=")" + std::to_string(kChartHeight) +
           R"(" viewBox="0 0 )" + std::to_string(kChartWidth) + " " + std::to_string(kChartHeight) +
           R"("><rect x=")" + std::to_string(kMargin) + R"(" y="4" width=")" +
           std::to_string(plotWidth) + R"(" height=")" + std::to_string(plotHeight) +
           R"(" fill="#fff" stroke="#888"/>)";
    // With no finite value, the chart shows only its frame and "no values".
    if (first == records.size()) {
        AppendText(out, kMargin + plotWidth / 2.0, plotHeight / 2.0, "middle", "no values");
        out += "</svg>\n";
        return;
    }
    // A flat series is widened by half a unit each way so the division below stays finite. For
    // example, all values 12 give 11.5 to 12.5, and the line sits in the middle.
    if (high - low < 1e-6) {
        low -= 0.5;
        high += 0.5;
    }
    const auto xOf = [&](size_t i) {
        return timed ? records[i].Time.Seconds : static_cast<double>(i);
    };
    const double x0 = xOf(first);
    // The floor keeps a single value, or a zero time span, from dividing by zero. That point then
    // lands at the left edge.
    const double xSpan = std::max(xOf(last) - x0, 1e-9);
    std::string path;
    ColumnPoints column;
    bool columnStartsPiece = true;
    size_t previous = 0;
    for (size_t i = first; i <= last; ++i) {
        const double v = value(records[i]);
        if (!std::isfinite(v)) continue;
        // For example, with a time span of 100 s, a value 50 s after the first lands at 44 + 199 =
        // 243.
        const int x = kMargin + static_cast<int>(std::lround((xOf(i) - x0) / xSpan * plotWidth));
        const int y = 4 + static_cast<int>(std::lround((high - v) / (high - low) * plotHeight));
        // A break (a value missing, or a gap in time) shows only where it spans a column.
        const bool broken = i != first && (previous + 1 != i || IsGap(records[previous].Time,
                                                                      records[i].Time, interval));
        previous = i;
        // A value in the same column only widens it, so a break found here is dropped with it.
        if (column.Open && x == column.X) {
            column.Add(y);
            continue;
        }
        if (column.Open) column.AppendTo(path, columnStartsPiece);
        // The column opening here starts a new piece when it is the first one or when the value
        // that opened it came after a break.
        columnStartsPiece = !column.Open || broken;
        column.Start(x, y);
    }
    // At least one finite value was found above, so a column is always open here and needs
    // flushing.
    column.AppendTo(path, columnStartsPiece);
    out += R"(<path d=")" + path + R"(" fill="none" stroke="#1f5fbf" stroke-width="1"/>)";
    // The top label is the highest value and the bottom label the lowest, both at one decimal. The
    // unit sits between them.
    AppendText(out, kMargin - 4, 14, "end", Number(high, 1));
    AppendText(out, kMargin - 4, plotHeight + 4, "end", Number(low, 1));
    AppendText(out, kMargin - 4, plotHeight / 2.0 + 8, "end", unit);
    // The ends are labelled with their times only when every plotted record has one; otherwise
    // they read "first" and "last".
    const std::string from = timed ? IsoTimeText(records[first].Time, 0) : "first";
    const std::string to = timed ? IsoTimeText(records[last].Time, 0) : "last";
    AppendText(out, kMargin, kChartHeight - 4, "start", from);
    AppendText(out, kMargin + plotWidth, kChartHeight - 4, "end", to);
    out += "</svg>\n";
}

// The page is laid out for A4 with 12 mm margins. The print rules keep headings, tables and
// pictures from splitting across a page break.
constexpr char kStyle[] =
    "body{font-family:'Liberation Sans',Arial,sans-serif;font-size:10pt;margin:0 auto;"
    "max-width:186mm;color:#000}"
    "h1{font-size:14pt;margin:0 0 2mm}h2{font-size:10.5pt;margin:3mm 0 1mm}"
    "table{border-collapse:collapse;font-size:9pt;line-height:1.2}"
    "th,td{padding:0 5px;border:1px solid #bbb}"
    "th{text-align:left;font-weight:normal;background:#f2f2f2}"
    "table.accuracy td{text-align:right;font-variant-numeric:tabular-nums}"
    ".swatch{display:inline-block;width:8px;height:8px;margin-right:4px}"
    ".pictures{display:flex;gap:4mm;align-items:flex-start}"
    ".scatterbox{flex:0 0 62mm}.seriesbox{flex:1 1 0;min-width:0}"
    ".legend{font-size:7.5pt;color:#444;margin:1mm 0}.warning{border:1px solid #b00;padding:1mm "
    "2mm}"
    "svg{max-width:100%;height:auto}svg text{font-family:inherit}"
    "@page{size:A4;margin:12mm}"
    "@media print{body{max-width:none}h2,table,svg,.pictures{break-inside:avoid}}";

} // namespace

std::string FilterWords(const StatisticFilter& filter) {
    // Only the exact text "0.0" or a text with no digit means no limit. For example, "" gives
    // "none" and "2.5" stays "2.5", but "0.00" would print as written.
    const auto limit = [](const std::string& text) {
        // The panel's "0.0" (or an emptied edit) sets no limit.
        return text == "0.0" || text.find_first_of("0123456789") == std::string::npos
                   ? std::string("none")
                   : text;
    };
    const auto yesNo = [](bool on) { return on ? "yes" : "no"; };
    return "HDOP limit: " + limit(filter.HdopLimitText()) +
           ", VDOP limit: " + limit(filter.VdopLimitText()) +
           ", differential only: " + yesNo(filter.DiffOnly) +
           ", estimated (NMEA) rejected: " + yesNo(filter.Obs) +
           ", 3-D only: " + yesNo(filter.Only3D);
}

// Any protocol other than "BINR" and "BINR2" gets the NMEA wording.
std::string_view HeightReferenceText(std::string_view protocol) {
    if (protocol == "BINR") return "ellipsoidal (above the WGS-84 ellipsoid), as BINR gives them";
    if (protocol == "BINR2")
        return "above the geoid (the ellipsoidal height less the geoid separation BINR2 gives)";
    return "above the geoid (mean sea level), as NMEA GGA and GNS give them; RMC gives none";
}

double TightestSpread(std::span<const AccuracyRow> rows) {
    // With no rows this returns kNoValue. Otherwise it starts from the first row's R95 and takes a
    // smaller R95 from any later row with at least 10 solutions and a 5 % share. For example, 8 m
    // overall and 2 m for a type with 20 solutions at a 10 % share give 2.
    if (rows.empty()) return kNoValue;
    double tightest = rows.front().R95;
    for (const AccuracyRow& row : rows.subspan(1)) {
        if (row.Count >= 10 && row.Share >= 0.05) tightest = std::min(tightest, row.R95);
    }
    return tightest;
}

bool LooksMoving(std::span<const AccuracyRow> rows) {
    // A first row with no solutions never counts as moving.
    if (rows.empty() || rows.front().Count == 0) return false;
    const double speed = rows.front().MeanSpeed;
    // It counts as moving when the mean speed is at least 0.5, or when even the tightest 95 %
    // radius exceeds 50 m.
    return (std::isfinite(speed) && speed >= 0.5) || TightestSpread(rows) > 50;
}

void AppendAccuracyReport(std::string& out, const SolutionCollector& collector,
                          const ReportSource& source) {
    const std::vector<AccuracyRow> rows = AccuracyTable(collector, source.Reference);
    // rows.front() is taken without a check, so AccuracyTable must give at least the all-types
    // row.
    const AccuracyRow& all = rows.front();
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Accuracy "
           "report \xE2\x80\x93 ";
    AppendEscaped(out, source.FileName);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>Accuracy report</h1>\n";
    AppendFacts(out, collector, source);
    if (LooksMoving(rows)) {
        out += R"(<p class="warning" id="moving"><b>The receiver moved</b> ()";
        // A non-finite mean speed is left out of the warning, which then gives only the spread.
        if (std::isfinite(all.MeanSpeed))
            out += "mean speed " + Number(all.MeanSpeed, 2) + " m/s; ";
        out += "95 % of the best type's solutions within " + Number(TightestSpread(rows), 1) +
               " m of their mean): the figures describe a moving track, not the precision of a "
               "fixed point.</p>\n";
    }
    out += "<h2>Accuracy by solution type</h2>\n";
    AppendAccuracyTable(out, rows);
    out += R"(<p class="legend">Precision: the spread of the solutions about their own mean )"
           "position (the statistic panel's mean over the same solutions), not a comparison with "
           "a known point. Standard deviations about it (population: divided by the count); "
           "DRMS the root of the sum of the north and east variances, 2DRMS twice DRMS. The "
           "statistic panel's rms2D and rmsH come from its running fold and read low over few "
           "solutions. CEP50 and R95: horizontal radius about the mean position holding 50 % "
           "and 95 % of the solutions (nearest rank); 3-D 95 % the same 95 % radius with the "
           "height difference included.";
    // This sentence is added only when the table carries the rows about the known point.
    if (all.HasReference) {
        out += " Accuracy: the rows about the known point measure the same radii from it, and "
               "the mean position's offset from it; its height is compared with the heights as "
               "the protocol gives them.";
    }
    out += " A gap is a break longer than one and a half solution intervals; time to first fix "
           "counts from the first solution seen. Pictures show every solution's range, thinned "
           "to what the page can draw.</p>\n";
    // The interval is passed to AppendSeries so that IsGap can decide where a line breaks.
    const double interval = collector.NominalInterval();
    const std::span<const SolutionRecord> records = collector.Records;
    // The scatter beside the two series: the whole report fits one A4 page.
    out += "<div class=\"pictures\">\n<div class=\"scatterbox\"><h2>Scatter about the mean "
           "position</h2>\n";
    // The scatter needs records to have a mean to plot about. The series handle an empty run
    // themselves with "no values".
    if (!records.empty()) {
        AppendScatter(out, records, all);
    } else {
        out += "<p>No solution was taken.</p>\n";
    }
    out += "</div>\n<div class=\"seriesbox\"><h2>Height over time</h2>\n";
    // A height of exactly zero is treated like no height and is given kNoValue.
    AppendSeries(out, records, interval, "m", [](const SolutionRecord& r) {
        return r.HasHeight && r.Height != 0 ? r.Height : kNoValue;
    });
    out += "<h2>Mean S/N of the satellites in view</h2>\n";
    AppendSeries(out, records, interval, "dB-Hz",
                 [](const SolutionRecord& r) { return r.MeanSnr; });
    out += "</div>\n</div>\n";
    // The events section is written only when Events is set.
    if (source.Events != nullptr) AppendEventsSection(out, *source.Events);
    out += "</body>\n</html>\n";
}

} // namespace veltrano
