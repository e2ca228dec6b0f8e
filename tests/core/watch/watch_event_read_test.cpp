// Events files read back: what WatchEventJson wrote comes back the same, a closing line
// replaces its opening line, and bad lines are skipped, counted and named.
#include "core/watch/watch_event_read.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Open severe event with a dated start, wall time, band, satellites and two figures; the tests
// compare what is read against its JSON.
WatchEvent Drop() {
    WatchEvent e;
    e.Id = 3;
    e.Kind = std::string(kWatchSnrDrop);
    e.Severity = WatchSeverity::Severe;
    e.Start = {.Known = true, .HasDate = true, .Seconds = 1700000000.25};
    e.StartWallS = 12.5;
    e.Band = 2;
    e.Satellites = {"G05", "R12"};
    e.Figures = {{"mean_drop_db", 12.5}, {"share", 0.75}};
    return e;
}

TEST(WatchEventRead, WhatIsWrittenComesBack) {
    WatchEvent closed = Drop();
    closed.End = SolutionTime{.Known = true, .HasDate = true, .Seconds = 1700000009.5};
    closed.EndWallS = 21.75;
    // Open line, blank line, closing line ending in CRLF: the blank line and the trailing \r must
    // not count as bad, and the closing line replaces the opening one, leaving a single event.
    const WatchEventsRead read =
        ReadWatchEvents(WatchEventJson(Drop()) + "\n\n" + WatchEventJson(closed) + "\r\n");
    ASSERT_EQ(read.Events.size(), 1u);
    EXPECT_EQ(read.BadLines, 0);
    const WatchEvent& e = read.Events[0];
    // Comparing the JSON of both checks every field at once, end and wall times included.
    EXPECT_EQ(WatchEventJson(e), WatchEventJson(closed));
    EXPECT_EQ(e.Severity, WatchSeverity::Severe);
    EXPECT_EQ(e.Satellites, (std::vector<std::string>{"G05", "R12"}));
    EXPECT_EQ(e.Figure("mean_drop_db"), 12.5);
    ASSERT_TRUE(e.End);
    EXPECT_DOUBLE_EQ(e.End->Seconds, 1700000009.5);
}

TEST(WatchEventRead, UndatedAndOpenEvents) {
    // "12:00:05.500" is a start with no date (43205.5 s), while null gives an unknown start; an
    // extra key such as "hdop" is read as a figure.
    const WatchEventsRead read = ReadWatchEvents(
        R"({"id":1,"kind":"fix-lost","start":"12:00:05.500","end":null,"severity":"warning","band":0,"satellites":[]})"
        "\n"
        R"({"id":2,"kind":"dop","start":null,"end":null,"severity":"info","band":0,"satellites":[],"hdop":7.5})");
    ASSERT_EQ(read.Events.size(), 2u);
    EXPECT_TRUE(read.Events[0].Open());
    EXPECT_TRUE(read.Events[0].Start.Known);
    EXPECT_FALSE(read.Events[0].Start.HasDate);
    EXPECT_DOUBLE_EQ(read.Events[0].Start.Seconds, 12 * 3600 + 5.5);
    EXPECT_FALSE(read.Events[1].Start.Known);
    EXPECT_EQ(read.Events[1].Figure("hdop"), 7.5);
}

TEST(WatchEventRead, BadLinesAreSkippedAndCounted) {
    // Each case is cut JSON, an array, a missing kind, an unreadable start, a non-string end or an
    // unknown severity.
    const struct {
        const char* Line;
        const char* Error; // a part of the reason
    } cases[] = {
        {"{\"id\":1,\"kind\":\"dop\"", "line 1"},
        {"[1,2]", "object"},
        {"{\"id\":1}", "kind"},
        {"{\"id\":1,\"kind\":\"dop\",\"start\":\"yesterday\"}", "start"},
        {"{\"id\":1,\"kind\":\"dop\",\"end\":42}", "end"},
        {"{\"id\":1,\"kind\":\"dop\",\"severity\":\"dire\"}", "severity"},
    };
    const std::string good = WatchEventJson(Drop());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // A good line after the bad one must still be read, so one bad line is counted and skipped
        // without ending the read.
        const WatchEventsRead read = ReadWatchEvents(std::string(c.Line) + "\n" + good + "\n");
        EXPECT_EQ(read.BadLines, 1);
        // FirstError begins with the line number, then the reason.
        EXPECT_NE(read.FirstError.find("line 1: "), std::string::npos) << read.FirstError;
        EXPECT_NE(read.FirstError.find(c.Error), std::string::npos) << read.FirstError;
        ASSERT_EQ(read.Events.size(), 1u);
        EXPECT_EQ(read.Events[0].Kind, kWatchSnrDrop);
    }
}

} // namespace
} // namespace veltrano
