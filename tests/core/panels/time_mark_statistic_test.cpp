// TimeMarkStatistic: intervals of consecutive events, extremes, chart points, missed events,
// week rollover and clearing.
#include "core/panels/time_mark_statistic.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// One event (or, with Counter null, a press of the clear button) and what it must show.
struct Step {
    const char* Counter;
    const char* Time;
    const char* CounterText;
    const char* TimeText; // null: not checked (a number of hundreds of digits)
    const char* Delta;    // null: no interval, the delta label keeps its text
    const char* Min;
    const char* Max;
    const char* PeakToPeak;
    bool HasPoint;
    double X;
    double Y; // ns
};

constexpr Step kClear{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, false,   0,       0};

struct Case {
    const char* Legend;
    std::vector<Step> Steps;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Legend;
}

class TimeMarkStatisticTest : public testing::TestWithParam<Case> {};

TEST_P(TimeMarkStatisticTest, ShowsEachEvent) {
    TimeMarkStatistic statistic;
    int index = 0;
    for (const Step& s : GetParam().Steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        if (!s.Counter) {
            statistic.Clear();
            continue;
        }
        const TimeMarkTexts t = statistic.Take(s.Counter, s.Time);
        EXPECT_EQ(t.Counter, s.CounterText);
        if (s.TimeText) {
            EXPECT_EQ(t.Time, s.TimeText);
        }
        if (s.Delta) {
            ASSERT_TRUE(t.Delta.has_value());
            EXPECT_EQ(*t.Delta, s.Delta);
        } else {
            EXPECT_FALSE(t.Delta.has_value());
        }
        EXPECT_EQ(t.DeltaMin, s.Min);
        EXPECT_EQ(t.DeltaMax, s.Max);
        EXPECT_EQ(t.PeakToPeak, s.PeakToPeak);
        ASSERT_EQ(t.Point.has_value(), s.HasPoint);
        if (s.HasPoint) {
            EXPECT_EQ(t.Point->Counter, s.X);
            EXPECT_NEAR(t.Point->DeviationNs, s.Y, 1e-3);
        }
    }
}

const char kNa[] = "N/A";

INSTANTIATE_TEST_SUITE_P(
    Events, TimeMarkStatisticTest,
    testing::Values(
        Case{"consecutive",
             {{"5", "100.0", "5 / 0", "100.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"6", "101.0", "6 / 1", "101.000000000", "1.000000000", "1.000000000", "1.000000000",
               "0.000000000", true, 6, 0},
              {"7", "101.999999990", "7 / 2", "101.999999990", "0.999999990", "0.999999990",
               "1.000000000", "0.000000010", true, 7, -10}}},
        Case{"missed_event",
             {{"5", "100.0", "5 / 0", "100.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"7", "102.0", "7 / 0", "102.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"8", "103.0000005", "8 / 1", "103.000000500", "1.000000500", "1.000000500",
               "1.000000500", "0.000000000", true, 8, 500}}},
        // A previous counter of 0 stands for no event at all.
        Case{"counter_zero",
             {{"0", "10", "0 / 0", "10.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"1", "11", "1 / 0", "11.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"2", "12", "2 / 1", "12.000000000", "1.000000000", "1.000000000", "1.000000000",
               "0.000000000", true, 2, 0}}},
        Case{"week_rollover",
             {{"9", "604799.5", "9 / 0", "604799.500000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"10", "0.5", "10 / 1", "0.500000000", "1.000000000", "1.000000000", "1.000000000",
               "0.000000000", true, 10, 0}}},
        // An earlier time without a week's jump is a negative interval, not a rollover.
        Case{"time_going_back",
             {{"3", "100.0", "3 / 0", "100.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"4", "99.5", "4 / 1", "99.500000000", "-0.500000000", "-0.500000000", "-0.500000000",
               "0.000000000", true, 4, -1.5e9}}},
        // Clearing keeps nothing: the next event starts afresh, the one after it measures.
        Case{"clear",
             {{"5", "100", "5 / 0", "100.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"6", "101.5", "6 / 1", "101.500000000", "1.500000000", "1.500000000", "1.500000000",
               "0.000000000", true, 6, 5e8},
              kClear,
              {"7", "102.5", "7 / 0", "102.500000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"8", "103.5", "8 / 1", "103.500000000", "1.000000000", "1.000000000", "1.000000000",
               "0.000000000", true, 8, 0}}},
        // An interval of exactly 0 is a measured extreme, not "none yet".
        Case{"zero_interval",
             {{"3", "50", "3 / 0", "50.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"4", "50", "4 / 1", "50.000000000", "0.000000000", "0.000000000", "0.000000000",
               "0.000000000", true, 4, -1e9},
              {"5", "51", "5 / 2", "51.000000000", "1.000000000", "0.000000000", "1.000000000",
               "1.000000000", true, 5, 0}}},
        // A time too large for a double, or for the deviation in ns, forms no interval with
        // either neighbour and leaves the extremes usable.
        Case{"time_not_finite",
             {{"3", "10", "3 / 0", "10.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"4", "1e999", "4 / 0", "inf", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"5", "1e300", "5 / 0", nullptr, nullptr, kNa, kNa, kNa, false, 0, 0},
              {"6", "12", "6 / 0", "12.000000000", nullptr, kNa, kNa, kNa, false, 0, 0},
              {"7", "13", "7 / 1", "13.000000000", "1.000000000", "1.000000000", "1.000000000",
               "0.000000000", true, 7, 0}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.Legend; });

} // namespace
} // namespace veltrano
