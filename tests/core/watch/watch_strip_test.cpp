// Events on the seek strip: placed by their times on the recording's span, whatever clock each
// side has; open ones reach the end; those outside or without a time are left out.
#include "core/watch/watch_strip.h"

#include "core/watch/watch_alert_text.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

constexpr double kDay = 1700006400; // a midnight, s since 1970

WatchEvent At(double start, std::optional<double> end, bool dated = true) {
    WatchEvent e;
    e.Kind = std::string(kWatchFixLost);
    e.Start = {.Known = true, .HasDate = dated, .Seconds = start};
    if (end) e.End = SolutionTime{.Known = true, .HasDate = dated, .Seconds = *end};
    return e;
}

TEST(WatchStrip, SpansLieWhereTheEventsAre) {
    const WatchStripRange range{.First = kDay + 100, .Last = kDay + 200, .Dated = true};
    WatchEvent severe = At(kDay + 150, std::nullopt);
    severe.Severity = WatchSeverity::Severe;
    const std::vector<WatchEvent> found = {
        At(kDay + 110, kDay + 120), // inside
        severe,                     // open: to the end
        At(90, 130, false),         // undated times on a dated recording
        At(kDay + 300, kDay + 310), // after the recording
        WatchEvent{},               // no time
    };
    const std::vector<WatchEvent> recorded = {At(kDay + 50, kDay + 105)}; // starts before
    const std::vector<WatchStripSpan> spans = WatchStripSpans(found, recorded, range);
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_TRUE(spans[0].Recorded);
    EXPECT_DOUBLE_EQ(spans[0].From, 0);
    EXPECT_DOUBLE_EQ(spans[0].To, 0.05);
    EXPECT_NE(spans[0].Text.find("recorded"), std::string::npos);
    EXPECT_FALSE(spans[1].Recorded);
    EXPECT_DOUBLE_EQ(spans[1].From, 0.1);
    EXPECT_DOUBLE_EQ(spans[1].To, 0.2);
    EXPECT_NE(spans[1].Text.find("fix-lost"), std::string::npos);
    EXPECT_DOUBLE_EQ(spans[2].From, 0.5);
    EXPECT_DOUBLE_EQ(spans[2].To, 1);
    EXPECT_EQ(spans[2].Colour, WatchSeverityColour(WatchSeverity::Severe));
    EXPECT_DOUBLE_EQ(spans[3].From, 0);
    EXPECT_DOUBLE_EQ(spans[3].To, 0.3);
}

TEST(WatchStrip, DatedEventsOnAnUndatedRecording) {
    const WatchStripRange range{.First = 3600, .Last = 7200, .Dated = false};
    const std::vector<WatchStripSpan> spans =
        WatchStripSpans({At(kDay + 5400, kDay + 5400)}, {}, range);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].From, 0.5);
    EXPECT_DOUBLE_EQ(spans[0].To, 0.5);
}

} // namespace
} // namespace veltrano
