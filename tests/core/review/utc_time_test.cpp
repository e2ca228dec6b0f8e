// Day numbers, ISO texts and the --from/--to bounds.
#include <gtest/gtest.h>

#include "core/review/utc_time.h"

namespace veltrano {
namespace {

// Days are counted from 1970-01-01 and are negative before it. Because 2000 is a leap year, 29
// February and 1 March are consecutive numbers.
TEST(UtcTime, DayNumbersOfKnownDates) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(DaysFromCivil(2000, 2, 29), 11016);
    EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(DaysFromCivil(2024, 5, 14), 19857);
}

TEST(UtcTime, IsoTextsRoundOnceAndCarry) {
    const double day = 19857 * kSecondsPerDay; // 2024-05-14
    struct Case {
        SolutionTime Time;
        int Decimals;
        const char* Expected;
    } cases[] = {
        {{true, true, day + 9 * 3600 + 31 * 60 + 23.2}, 3, "2024-05-14T09:31:23.200Z"},
        {{true, true, day + 86399.9996}, 3, "2024-05-15T00:00:00.000Z"},
        {{true, true, day + 59.95}, 1, "2024-05-14T00:01:00.0Z"},
        {{true, true, day + 7}, 0, "2024-05-14T00:00:07Z"},
        {{true, false, 86400 + 3661.5}, 1, "01:01:01.5"}, // undated, a day on: time of day
        {{false, false, 5}, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsoTimeText(c.Time, c.Decimals), c.Expected) << c.Expected;
}

// As a worked value, 09:31:23 is 9·3600 + 31·60 + 23 = 34283 s. A date needs a time after it,
// either with 'T' and 'Z' or with a space, and hour 24, month 13, a missing seconds field and a
// bare trailing dot are all refused.
TEST(UtcTime, ParsesTheBoundFormsAndRejectsOthers) {
    const double day = 19857 * kSecondsPerDay;
    struct Case {
        const char* Text;
        bool Valid;
        bool TimeOfDayOnly;
        double Seconds;
    } cases[] = {
        {"2024-05-14T09:31:23Z", true, false, day + 34283},
        {"2024-05-14 09:31:23.25", true, false, day + 34283.25},
        {"09:31:23", true, true, 34283},
        {"23:59:59.5", true, true, 86399.5},
        {"2024-05-14", false, false, 0},
        {"2024-13-14T09:31:23Z", false, false, 0},
        {"24:00:00", false, false, 0},
        {"09:31", false, false, 0},
        {"09:31:23.", false, false, 0},
        {"09:31:23x", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        const auto bound = ParseTimeBound(c.Text);
        ASSERT_EQ(bound.has_value(), c.Valid) << c.Text;
        if (!bound) continue;
        EXPECT_EQ(bound->TimeOfDayOnly, c.TimeOfDayOnly) << c.Text;
        EXPECT_NEAR(bound->Seconds, c.Seconds, 1e-9) << c.Text;
    }
}

// A time-of-day bound compares against the time of day of a dated time, so day + 100 meets bounds
// of 100. A dated bound cannot judge an undated time.
TEST(UtcTime, SpanComparesLikeWithLike) {
    const double day = 19857 * kSecondsPerDay;
    const SolutionTime dated{true, true, day + 100};
    const SolutionTime undated{true, false, 100};
    const SolutionTime unknown{};
    const TimeBound dayFrom{false, day + 50}, dayTo{false, day + 99};
    const TimeBound todFrom{true, 100}, todTo{true, 100};
    EXPECT_TRUE(TimeInSpan(dated, dayFrom, std::nullopt));
    // dayTo at day + 99 lies before the time at day + 100.
    EXPECT_FALSE(TimeInSpan(dated, dayFrom, dayTo));
    EXPECT_TRUE(TimeInSpan(dated, todFrom, todTo)); // bounds are inclusive
    EXPECT_TRUE(TimeInSpan(undated, todFrom, std::nullopt));
    EXPECT_FALSE(TimeInSpan(undated, dayFrom, std::nullopt)); // no date to compare with
    // An unknown time fails a bound that is present but passes when there is no bound at all.
    EXPECT_FALSE(TimeInSpan(unknown, todFrom, std::nullopt));
    EXPECT_TRUE(TimeInSpan(unknown, std::nullopt, std::nullopt));
}

} // namespace
} // namespace veltrano
