// Tests of the normal-pace schedule: solutions due at the start plus the sum of the receiver's
// intervals whatever the work took, a restart after a long lag, and the interval cap.
#include "core/app/play_pace.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

using std::chrono::milliseconds;
using Clock = PlayPace::Clock;

const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

TEST(PlayPaceTest, SolutionsAreDueAtTheStartPlusTheSumOfTheIntervals) {
    struct Step {
        int32_t IntervalMs;
        int WorkMs; // decoding and painting before the wait
    };
    const std::vector<Step> steps = {{200, 0},   {200, 35}, {100, 99}, {1000, 400},
                                     {200, 200}, {500, 1},  {100, 60}, {200, 150}};
    PlayPace pace;
    pace.Restart(kStart);
    Clock::time_point now = kStart;
    milliseconds scheduled{0};
    for (const Step& step : steps) {
        SCOPED_TRACE(scheduled.count());
        now += milliseconds(step.WorkMs);
        const Clock::duration wait = pace.Next(step.IntervalMs, now);
        EXPECT_EQ(wait, milliseconds(step.IntervalMs - step.WorkMs));
        now += wait;
        scheduled += milliseconds(step.IntervalMs);
        EXPECT_EQ(now, kStart + scheduled);
    }
}

TEST(PlayPaceTest, LagUpToASecondIsCaughtUpAndALongerOneStartsAgainFromNow) {
    PlayPace pace;
    pace.Restart(kStart);
    // 700 ms late for a 200 ms interval: no wait, and the next ones make up the rest.
    Clock::time_point now = kStart + milliseconds(900);
    EXPECT_EQ(pace.Next(200, now), Clock::duration::zero());
    EXPECT_EQ(pace.Next(200, now), Clock::duration::zero());
    EXPECT_EQ(pace.Next(200, now), Clock::duration::zero());
    EXPECT_EQ(pace.Next(200, now), Clock::duration::zero()); // due at start + 800 ms
    EXPECT_EQ(pace.Next(200, now), milliseconds(100));
    // Due at start + 1000 ms; exactly one second behind it is still caught up.
    now = kStart + milliseconds(2000);
    EXPECT_EQ(pace.Next(200, now), Clock::duration::zero());
    // Now 1400 ms behind the schedule: it starts again one interval from now.
    now += milliseconds(600);
    EXPECT_EQ(pace.Next(200, now), milliseconds(200));
    now += milliseconds(200);
    EXPECT_EQ(pace.Next(200, now), milliseconds(200));
}

TEST(PlayPaceTest, IntervalsAreCappedAtOneSecondAndNoneIsNoWait) {
    const struct {
        int32_t IntervalMs;
        milliseconds Wait;
    } kCases[] = {
        {1, milliseconds(1)},       {999, milliseconds(999)},    {1000, milliseconds(1000)},
        {1001, milliseconds(1000)}, {60000, milliseconds(1000)}, {0, milliseconds(0)},
        {-5, milliseconds(0)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.IntervalMs);
        PlayPace pace;
        pace.Restart(kStart);
        EXPECT_EQ(pace.Next(c.IntervalMs, kStart), c.Wait);
    }
}

TEST(PlayPaceTest, WithoutARestartTheFirstSolutionStartsTheSchedule) {
    PlayPace pace;
    EXPECT_EQ(pace.Next(200, kStart), milliseconds(200));
    EXPECT_EQ(pace.Next(200, kStart + milliseconds(250)), milliseconds(150));
}

} // namespace
} // namespace veltrano
