// The report page: texts from files escaped, nothing fetched, the table and three pictures.
#include <gtest/gtest.h>

#include <string>

#include "core/geo/units.h"
#include "core/panels/nmea_solution.h"
#include "core/review/accuracy_report.h"
#include "core/review/solution_collector.h"

namespace veltrano {
namespace {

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
    AppendAccuracyReport(html, collector, {"a&b<c>.dat", "BINR", "types all"});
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
