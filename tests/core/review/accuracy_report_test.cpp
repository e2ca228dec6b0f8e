// The report page: texts from files escaped, nothing fetched, the table and three pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "core/geo/units.h"
#include "core/panels/nmea_solution.h"
#include "core/panels/statistic_filter.h"
#include "core/review/accuracy_report.h"
#include "core/review/accuracy_statistics.h"
#include "core/review/solution_collector.h"
#include "core/watch/watch_event.h"

namespace veltrano {
namespace {

// A cell of the report's table by its id ("all-count").
std::string Cell(const std::string& html, const std::string& id) {
    std::smatch match;
    if (!std::regex_search(html, match, std::regex("<td id=\"" + id + "\">([^<]*)</td>")))
        return "(no cell " + id + ")";
    return match[1];
}

TEST(AccuracyReport, SelfContainedPageWithEscapedTexts) {
    SolutionCollector collector;
    collector.Receiver = "<script>alert('x')</script>";
    for (int i = 0; i < 5; ++i) {
        SolutionRecord r;
        r.Time = {true, true, 1000.0 + i};
        r.Latitude = (48 + i * 1e-6) * kDegToRad;
        r.Longitude = 11 * kDegToRad;
        r.Height = 500 + i;
        r.Type = i < 3 ? kSolutionFloat : kSolutionFix;
        r.MeanSnr = 40 + i;
        collector.Records.push_back(r);
    }
    collector.Epochs = 5;
    collector.FirstEpoch = collector.Records.front().Time;
    collector.LastEpoch = collector.Records.back().Time;

    std::string html;
    ReportSource source;
    source.FileName = "a&b<c>.dat";
    source.Protocol = "BINR";
    source.Filters = "solution types: all";
    AppendAccuracyReport(html, collector, source);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("<td>a&amp;b&lt;c&gt;.dat</td>"), std::string::npos);
    // Nothing to load: no sources, links or imports.
    for (const char* outside : {"src=", "href=", "@import", "url("})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    EXPECT_NE(html.find("@page{size:A4"), std::string::npos);
    EXPECT_NE(html.find("<td id=\"all-count\">5</td>"), std::string::npos);
    EXPECT_NE(html.find("<td id=\"float-count\">3</td>"), std::string::npos);
    EXPECT_NE(html.find("<td id=\"fixed-share_pct\">40.0</td>"), std::string::npos);
    EXPECT_EQ(html.find("id=\"3d-count\""), std::string::npos); // no 3D solutions: no column
    size_t pictures = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 3u);
}

// `count` solutions 50 ms apart: north `northM(i)` m of 48 N 11 E, height 500 m plus
// `heightM(i)`, speed `speed`.
SolutionCollector Solutions(int count, double (*northM)(int), double (*heightM)(int),
                            double speed = 0) {
    SolutionCollector collector;
    collector.Records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SolutionRecord r;
        r.Time = {true, true, 1.7e9 + i * 0.05};
        r.Latitude = 48 * kDegToRad + northM(i) / 6.37e6;
        r.Longitude = 11 * kDegToRad;
        r.Height = 500 + heightM(i);
        r.Type = kSolutionFix;
        r.Speed = speed;
        r.MeanSnr = 40 + i % 7;
        collector.Records.push_back(r);
    }
    collector.Epochs = static_cast<uint32_t>(count);
    collector.FirstEpoch = collector.Records.front().Time;
    collector.LastEpoch = collector.Records.back().Time;
    return collector;
}

double Jitter(int i) {
    return ((i * 7919) % 1000) / 1000.0 - 0.5; // metres, -0.5 ... 0.5
}

// What a surveyor needs to hand the page over: who made it and when, the datum, each
// protocol's height reference, precision as opposed to accuracy, the radii by their usual
// names and the filters in words.
TEST(AccuracyReport, EventsSectionListsTheWatchsEventsEscaped) {
    SolutionCollector collector;
    ReportSource source;
    std::string plain;
    AppendAccuracyReport(plain, collector, source);
    // Without the watch's events the page has no such section.
    EXPECT_EQ(plain.find("Interference and integrity events"), std::string::npos);

    std::vector<WatchEvent> events;
    source.Events = &events;
    std::string none;
    AppendAccuracyReport(none, collector, source);
    EXPECT_NE(none.find("<h2>Interference and integrity events</h2>\n<p id=\"events\">No "
                        "interference or integrity events.</p>"),
              std::string::npos);

    WatchEvent drop;
    drop.Kind = std::string(kWatchSnrDrop);
    drop.Severity = WatchSeverity::Severe;
    drop.Start = {true, true, 1789995600.0}; // 2026-09-21T13:00:00Z
    drop.End = SolutionTime{true, true, 1789995612.5};
    drop.Band = 1;
    drop.Satellites = {"G05", "<b>&"};
    drop.Figures = {{"mean_drop_db", 14.25}};
    WatchEvent open;
    open.Kind = std::string(kWatchFixLost);
    open.Start = {true, false, 3661.0};
    events = {drop, open};
    std::string html;
    AppendAccuracyReport(html, collector, source);
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>snr-drop</td><td>Most satellites fell well below their usual "
                        "S/N together (jamming)</td><td>severe</td>"
                        "<td>2026-09-21T13:00:00.000Z</td><td>2026-09-21T13:00:12.500Z</td>"
                        "<td>band 1; G05 &lt;b&gt;&amp;; mean_drop_db 14.25</td></tr>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tr><td>fix-lost</td><td>The receiver lost its fix</td><td>warning</td>"
                        "<td>01:01:01.000</td><td>open</td><td></td></tr>"),
              std::string::npos)
        << html;
    EXPECT_LT(html.find("id=\"events\""), html.find("</body>"));
}

TEST(AccuracyReport, StatesWhatTheFiguresMean) {
    const SolutionCollector collector = Solutions(40, Jitter, Jitter);
    StatisticFilter filter;
    filter.SetVdopLimitText("1.5");
    filter.DiffOnly = true;
    EXPECT_EQ(FilterWords(filter), "HDOP limit: none, VDOP limit: 1.5, differential only: yes, "
                                   "estimated (NMEA) rejected: yes, 3-D only: no");
    const struct {
        const char* Protocol;
        const char* Heights;
    } protocols[] = {
        {"NMEA", "above the geoid (mean sea level), as NMEA GGA and GNS give them"},
        {"BINR", "ellipsoidal (above the WGS-84 ellipsoid), as BINR gives them"},
        {"BINR2", "above the geoid (the ellipsoidal height less the geoid separation BINR2"},
    };
    for (const auto& p : protocols) {
        ReportSource source;
        source.FileName = "run";
        source.Protocol = p.Protocol;
        source.Filters = FilterWords(filter);
        source.Program = "veltrano-cli 1.2.3";
        source.MadeAt = 1797523200; // 2026-12-17T16:00:00Z
        std::string html;
        AppendAccuracyReport(html, collector, source);
        for (const std::string& text :
             {std::string("<th>Heights</th><td colspan=\"3\">") + p.Heights,
              std::string("<td>veltrano-cli 1.2.3 on 2026-12-17T16:00:00Z</td>"),
              std::string("<th>Datum</th><td>WGS-84"),
              std::string(
                  "<td colspan=\"3\">HDOP limit: none, VDOP limit: 1.5, differential only: yes"),
              std::string("Precision: the spread of the solutions about their own mean position"),
              std::string("none given: precision about the mean position only"),
              std::string("<th>R95 (horizontal 95 %), m</th>"),
              std::string("<th>3-D 95 %, m</th>")})
            EXPECT_NE(html.find(text), std::string::npos) << p.Protocol << ": " << text;
        EXPECT_EQ(html.find("CEP95"), std::string::npos) << "R95 is the 95 % radius's name";
        EXPECT_EQ(html.find("id=\"all-ref_"), std::string::npos) << "no known point given";
    }

    // With a known point 10 m south of the run the radii are also given about it.
    ReportSource source;
    source.Protocol = "BINR";
    source.Reference = ReferencePoint{48 * kDegToRad - 10 / 6.37e6, 11 * kDegToRad, 499};
    std::string html;
    AppendAccuracyReport(html, collector, source);
    EXPECT_NE(html.find("Accuracy: the rows about the known point"), std::string::npos);
    EXPECT_NE(html.find("<th>Known point</th><td>47.999910"), std::string::npos);
    EXPECT_NEAR(std::atof(Cell(html, "all-ref_north_m").c_str()), 10, 0.05);
    EXPECT_NEAR(std::atof(Cell(html, "all-ref_up_m").c_str()), 1, 0.05);
    EXPECT_NEAR(std::atof(Cell(html, "all-ref_r95_m").c_str()), 10.5, 0.1);
}

// A moving receiver is told by its speed, or without one by the spread of even its best
// solutions; a static one's worst solutions spreading wide is no movement.
TEST(AccuracyReport, WarnsWhenTheReceiverMoved) {
    const struct {
        const char* Name;
        SolutionCollector Collector;
        bool Moving;
    } cases[] = {
        {"static", Solutions(200, Jitter, Jitter, 0.02), false},
        {"driving", Solutions(200, Jitter, Jitter, 3.0), true},
        {"no speed, 1 m a step",
         Solutions(
             200, [](int i) { return i * 1.0; }, Jitter, kNoValue),
         true},
    };
    for (const auto& c : cases) {
        std::string html;
        AppendAccuracyReport(html, c.Collector, {});
        EXPECT_EQ(html.find("the figures describe a moving track") != std::string::npos, c.Moving)
            << c.Name;
    }
    // Float solutions 200 m about, Fix ones within a metre: still a static receiver.
    SolutionCollector mixed = Solutions(200, Jitter, Jitter, 0.0);
    for (size_t i = 0; i < mixed.Records.size(); i += 2) {
        mixed.Records[i].Type = kSolutionFloat;
        mixed.Records[i].Latitude += (i % 4 ? 200 : -200) / 6.37e6;
    }
    EXPECT_FALSE(LooksMoving(AccuracyTable(mixed)));
}

// A day at 20 Hz: every figure over all solutions, the pictures thinned to what a page shows
// (a few points per pixel column, the extremes kept), drawn at their printed size with text
// of at least 9 px.
TEST(AccuracyReport, LargeRunsGiveASmallReadablePage) {
    const SolutionCollector collector = Solutions(
        200000, [](int i) { return Jitter(i) * 4; },
        [](int i) { return i == 123457 ? 40.0 : Jitter(i) + std::sin(i * 1e-3); });
    std::string html;
    AppendAccuracyReport(html, collector, {});
    EXPECT_EQ(Cell(html, "all-count"), "200000");
    EXPECT_LT(html.size(), 120000u);
    const std::regex svg(R"re(<svg class="(\w+)"[^>]* width="(\d+)")re");
    int charts = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), svg);
         it != std::sregex_iterator(); ++it, ++charts) {
        // The boxes on A4 at 96 px per inch: 62 mm for the scatter, 120 mm for a series.
        EXPECT_LE(std::stoi((*it)[2]), (*it)[1] == "scatter" ? 234 : 453) << (*it)[1];
    }
    EXPECT_EQ(charts, 3);
    const std::regex text(R"(<text [^>]*>)"), size(R"re(font-size="(\d+))re");
    int texts = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), text);
         it != std::sregex_iterator(); ++it, ++texts) {
        std::smatch px;
        const std::string tag = it->str();
        ASSERT_TRUE(std::regex_search(tag, px, size)) << tag;
        EXPECT_GE(std::stoi(px[1]), 9) << tag;
    }
    EXPECT_GT(texts, 5);
    // The height line: few points, the single 40 m spike among them at the top of the plot.
    const size_t heights = html.find("<h2>Height over time");
    const size_t from = html.find("<path d=\"", heights), to = html.find('"', from + 9);
    const std::string path = html.substr(from + 9, to - from - 9);
    const auto points =
        std::count_if(path.begin(), path.end(), [](char c) { return c == 'M' || c == 'L'; });
    EXPECT_LE(points, 4 * 453);
    EXPECT_TRUE(std::regex_search(path, std::regex(R"([ML]\d+ 4(?![0-9]))"))) << "spike kept";
    EXPECT_NE(html.find(">540.0</text>", heights), std::string::npos);
}

TEST(SolutionCollector, TypeListsAndBinaryStatusTypes) {
    std::string bad;
    EXPECT_EQ(ParseSolutionTypes("3d,fixed", bad), (1u << kSolution3D) | (1u << kSolutionFix));
    EXPECT_EQ(ParseSolutionTypes("float", bad), 1u << kSolutionFloat);
    EXPECT_FALSE(ParseSolutionTypes("3d,rtk", bad));
    EXPECT_EQ(bad, "rtk");
    EXPECT_FALSE(ParseSolutionTypes("3d,", bad));

    struct Case {
        uint32_t Status;
        int Binr, Binr2;
    } cases[] = {
        {0x01, kSolution3D, kSolution3D},
        {0x09, kSolution3DDiff, kSolution3DDiff},
        {0x49, kSolutionFloat, kSolution3DDiff}, // BINR bit 6 float; BINR2 bit 6 is no type
        {0x89, kSolutionFix, kSolution3DDiff},   // likewise bit 7
        {0x81, kSolution3D, kSolution3D},        // BINR: RTK bits count only with bit 3
        {1u << 13 | 1, kSolution3D, kSolution3DDiff},
        {1u << 18 | 1, kSolution3D, kSolutionFloat},
        {1u << 19 | 1, kSolution3D, kSolutionFix},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BinrSolutionType(c.Status), c.Binr) << c.Status;
        EXPECT_EQ(Binr2SolutionType(c.Status), c.Binr2) << c.Status;
    }
}

} // namespace
} // namespace veltrano
