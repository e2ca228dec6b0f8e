// Tests of the recording timer: minute tests, clock texts and arming, with a fixed clock.
#include "core/app/recording_timer.h"

#include <climits>
#include <ctime>

#include <gtest/gtest.h>

#include "support/make_time.h"

namespace veltrano {
namespace {

using test::MakeTime;

// NumberAt reads the run of digits that starts at the position and gives 0 when that place is not
// a digit or lies past the end.
TEST(RecordingTimerTest, NumberAt) {
    const struct {
        const char* Legend;
        const char* Text;
        size_t Position;
        // The last case shows that an overflowing run is held at INT_MAX rather than wrapping.
        int Expected;
    } kCases[] = {
        {"two digits up to the point", "24.12.2023", 0, 24},
        {"month", "24.12.2023", 3, 12},
        {"year to the end", "24.12.2023", 6, 2023},
        {"digits then blanks", "2_.__.____", 0, 2},
        {"blank place", "_4.12.2023", 0, 0},
        {"literal at the place", "24.12.2023", 2, 0},
        {"past the end", "24.12", 6, 0},
        {"empty", "", 0, 0},
        {"run too long for an int", "99999999999999999999", 0, INT_MAX},
    };
    // The legend goes into the trace, so a failure names the case that broke.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(NumberAt(c.Text, c.Position), c.Expected);
    }
}

// Only day, month, year, hour and minute are compared; the seconds of now are ignored.
TEST(RecordingTimerTest, MinuteMatches) {
    const std::tm now = MakeTime(2023, 12, 24, 7, 5, 42);
    const struct {
        const char* Legend;
        const char* Date;
        const char* Time;
        // Each field is read with NumberAt, so a blank inside a field ends its number, and a
        // five-digit year can never match.
        bool Expected;
    } kCases[] = {
        {"same minute", "24.12.2023", "07:05", true},
        {"other minute", "24.12.2023", "07:06", false},
        {"other hour", "24.12.2023", "19:05", false},
        {"other day", "23.12.2023", "07:05", false},
        {"other month", "24.11.2023", "07:05", false},
        {"other year", "24.12.2024", "07:05", false},
        {"zero date never comes", "00.00.0000", "07:05", false},
        {"empty edits", "__.__.____", "__:__", false},
        {"a digit before a blank reads alone", "24.12.2023", "07:5_", true},
        {"a blank before a digit reads 0", "24.12.2023", "07:_5", false},
        {"extra digits", "24.12.20230", "07:05", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(MinuteMatches(c.Date, c.Time, now), c.Expected);
    }
    // The last second of a minute still matches, here across a change of year.
    EXPECT_TRUE(MinuteMatches("01.01.2024", "00:00", MakeTime(2024, 1, 1, 0, 0, 59)));
}

// Hours, minutes, seconds, days and months are padded to two digits.
TEST(RecordingTimerTest, ClockTexts) {
    const std::tm now = MakeTime(2024, 3, 9, 8, 7, 6);
    EXPECT_EQ(ClockTimeText(now), "08:07:06");
    EXPECT_EQ(ClockDateText(now), "09.03.2024");
    // A timer that was never armed still reports the clock texts on each tick.
    RecordingTimer timer;
    const TimerTick tick = timer.Tick(now);
    EXPECT_EQ(tick.TimeText, "08:07:06");
    EXPECT_EQ(tick.DateText, "09.03.2024");
}

// The fixture writes the four edit texts and only then arms, so each test sets the whole schedule
// in one call.
class ArmedTimerTest : public ::testing::Test {
protected:
    void Arm(const char* startDate, const char* startTime, const char* stopDate,
             const char* stopTime) {
        Timer.StartDate = startDate;
        Timer.StartTime = startTime;
        Timer.StopDate = stopDate;
        Timer.StopTime = stopTime;
        Timer.Arm();
    }

    RecordingTimer Timer;
};

// Matching edits do nothing without Arm(): the tick reports neither start nor stop.
TEST_F(ArmedTimerTest, DisarmedTimerTestsNothing) {
    Timer.StartDate = Timer.StopDate = "24.12.2023";
    Timer.StartTime = Timer.StopTime = "07:05";
    const TimerTick tick = Timer.Tick(MakeTime(2023, 12, 24, 7, 5, 0));
    EXPECT_FALSE(tick.Start);
    EXPECT_FALSE(tick.Stop);
}

// Every tick of the start minute asks again, so a failed or user-stopped recording restarts.
TEST_F(ArmedTimerTest, StartMinuteAsksOnEveryTick) {
    Arm("24.12.2023", "07:05", "24.12.2023", "08:00");
    EXPECT_FALSE(Timer.Tick(MakeTime(2023, 12, 24, 7, 4, 59)).Start);
    for (int second = 0; second < 60; ++second) {
        const TimerTick tick = Timer.Tick(MakeTime(2023, 12, 24, 7, 5, second));
        EXPECT_TRUE(tick.Start);
        EXPECT_FALSE(tick.Stop);
    }
    // Once the start minute has passed, the timer stays armed and waits for the stop minute.
    EXPECT_FALSE(Timer.Tick(MakeTime(2023, 12, 24, 7, 6, 0)).Start);
    EXPECT_TRUE(Timer.Armed());
    const TimerTick stop = Timer.Tick(MakeTime(2023, 12, 24, 8, 0, 0));
    EXPECT_TRUE(stop.Stop);
    // The stop match ends the schedule, so later ticks test nothing.
    EXPECT_FALSE(Timer.Armed());
}

// Start and stop in the same minute: the first tick starts and stops, then the timer is off.
TEST_F(ArmedTimerTest, StartAndStopInTheSameMinute) {
    Arm("24.12.2023", "07:05", "24.12.2023", "07:05");
    const TimerTick first = Timer.Tick(MakeTime(2023, 12, 24, 7, 5, 13));
    EXPECT_TRUE(first.Start);
    EXPECT_TRUE(first.Stop);
    // Stopping disarms at once, so the second tick in the same minute no longer asks for a start.
    EXPECT_FALSE(Timer.Armed());
    const TimerTick second = Timer.Tick(MakeTime(2023, 12, 24, 7, 5, 14));
    EXPECT_FALSE(second.Start);
    EXPECT_FALSE(second.Stop);
}

// A stop match disarms even when the start minute never came.
TEST_F(ArmedTimerTest, StopMatchDisarmsWithoutStart) {
    // The zero date never matches a real clock time, so this start never fires.
    Arm("00.00.0000", "00:00", "24.12.2023", "07:05");
    const TimerTick tick = Timer.Tick(MakeTime(2023, 12, 24, 7, 5, 0));
    EXPECT_FALSE(tick.Start);
    EXPECT_TRUE(tick.Stop);
    EXPECT_FALSE(Timer.Armed());
}

// Before any tick, the edits are filled with zero texts.
TEST_F(ArmedTimerTest, PrepareEdits) {
    Timer.PrepareEdits();
    EXPECT_EQ(Timer.StartTime, "00:00");
    EXPECT_EQ(Timer.StopDate, "00.00.0000");

    // The tick result is dropped; it only records the current time for PrepareEdits.
    Timer.Tick(MakeTime(2024, 3, 9, 8, 7, 6));
    // A disarmed timer copies the last tick's minute into both the start and the stop edits.
    Timer.PrepareEdits();
    EXPECT_EQ(Timer.StartTime, "08:07");
    EXPECT_EQ(Timer.StopTime, "08:07");
    EXPECT_EQ(Timer.StartDate, "09.03.2024");
    EXPECT_EQ(Timer.StopDate, "09.03.2024");

    Arm("24.12.2023", "07:05", "25.12.2023", "08:00");
    // An armed timer keeps its own edits, even after a tick at a newer time.
    Timer.Tick(MakeTime(2024, 3, 9, 8, 9, 0));
    Timer.PrepareEdits();
    EXPECT_EQ(Timer.StartDate, "24.12.2023");
    EXPECT_EQ(Timer.StartTime, "07:05");
    EXPECT_EQ(Timer.StopDate, "25.12.2023");
    EXPECT_EQ(Timer.StopTime, "08:00");
}

} // namespace
} // namespace veltrano
