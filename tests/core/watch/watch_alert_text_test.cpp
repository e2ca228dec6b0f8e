// The ALERTS window's row texts: times, descriptions, figures with units, severity colours.
#include "core/watch/watch_alert_text.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Only the second argument to WatchAlertRowOf marks a row as recorded: with false, Source stays
// empty.
TEST(WatchAlertText, RowOfAnEvent) {
    WatchEvent e;
    e.Kind = std::string(kWatchSnrDrop);
    e.Severity = WatchSeverity::Severe;
    // 12:00:05.04 with no date is shown to tenths, so it reads "12:00:05.0"; with no End the range
    // reads "– open".
    e.Start = {.Known = true, .HasDate = false, .Seconds = 12 * 3600 + 5.04};
    e.Band = 2;
    e.Satellites = {"G05", "R12"};
    // Known figure names get their own wording and units ("12.3 dB-Hz", "5 satellites dropped");
    // an unknown name such as "odd" appears as it stands with its value.
    e.Figures = {{"mean_drop_db", 12.34}, {"satellites_dropped", 5}, {"odd", 1.5}};
    WatchAlertRow open = WatchAlertRowOf(e, false);
    EXPECT_EQ(open.Time, "12:00:05.0 – open");
    EXPECT_EQ(open.Kind, "snr-drop: S/N drop (jamming)");
    EXPECT_EQ(open.Severity, "severe");
    EXPECT_EQ(open.SeverityColour, (Rgb{220, 0, 0}));
    EXPECT_EQ(open.Band, "L2");
    EXPECT_EQ(open.Satellites, "G05 R12");
    EXPECT_EQ(open.Figures, "mean drop 12.3 dB-Hz, 5 satellites dropped, odd 1.5");
    EXPECT_EQ(open.Source, "");

    // 12:00:09.96 rounds to tenths and carries into the next second: "12:00:10.0".
    e.End = SolutionTime{.Known = true, .HasDate = false, .Seconds = 12 * 3600 + 9.96};
    // A kind with no description is shown by its bare name.
    e.Kind = "something-new";
    // Band 0 leaves the band text empty.
    e.Band = 0;
    const WatchAlertRow closed = WatchAlertRowOf(e, true);
    EXPECT_EQ(closed.Time, "12:00:05.0 – 12:00:10.0");
    EXPECT_EQ(closed.Kind, "something-new");
    EXPECT_EQ(closed.Band, "");
    EXPECT_EQ(closed.Source, "recorded");
}

} // namespace
} // namespace veltrano
