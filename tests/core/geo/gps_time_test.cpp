// Tests of the time-of-day text and the GPS week to date conversion.
#include "core/geo/gps_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Non-negative seconds are reduced modulo a day before splitting, so a time of week prints as its
// time of day. 604799.99 stays 23:59:59.99 rather than rounding into the next day, and a huge
// finite value is reduced like any other. Negative seconds are not reduced: each field is
// truncated from the whole value. -128849018880 s is exactly -2147483648 minutes, the smallest an
// int holds, while 60 s further gives -2147483649 minutes and prints stars, as NaN and the
// infinities do.
TEST(FormatTimeOfDayTest, FormatsAndReduces) {
    const struct {
        const char* Legend;
        double Seconds;
        const char* Expected;
    } kCases[] = {
        {"time of day", 45296.5, "12:34:56.50"},
        {"midnight", 0.0, "00:00:00.00"},
        {"a whole day reduces to midnight", 86400.0, "00:00:00.00"},
        {"time of week, day 3", 3 * 86400.0 + 45296.5, "12:34:56.50"},
        {"last hundredth of a week", 604799.99, "23:59:59.99"},
        {"negative is not reduced", -45296.5, "-12:-754:-45296.50"},
        {"most negative minutes an int holds", -128849018880.0,
         "-35791394:-2147483648:-128849018880.00"},
        {"huge finite reduces like a time of week", 1e300, "17:36:00.00"},
        {"minutes beyond an int", -128849018940.0, "**:**:**.**"},
        {"huge negative", -1e300, "**:**:**.**"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "**:**:**.**"},
        {"plus infinity", std::numeric_limits<double>::infinity(), "**:**:**.**"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "**:**:**.**"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(FormatTimeOfDay(c.Seconds), c.Expected);
    }
}

// A plain date that gtest can compare and, through PrintTo, print as year-month-day on failure.
struct Date {
    int Year;
    int Month;
    int Day;
    bool operator==(const Date&) const = default;
};

void PrintTo(const Date& d, std::ostream* os) {
    *os << d.Year << '-' << d.Month << '-' << d.Day;
}

// Copies the converter's result into the comparable form.
Date ToDate(CalendarDate d) {
    return {d.Year, d.Month, d.Day};
}

// Seconds count within the week and may be negative, stepping back into the day before. A week of
// 800 or more is expected to stand for that week plus 1024, and a smaller one for plus 2048. So
// week 0 is full week 2048, 7 April 2019, and week -2048 is the epoch itself. Weeks at the int
// limits clamp the year to 0 or 65535.
TEST(GpsWeekToDateTest, KnownDates) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        const char* Legend;
        int32_t Seconds;
        int32_t Week;
        Date Expected;
    } kCases[] = {
        {"week 0 is after the second rollover", 0, 0, {2019, 4, 7}},
        {"last week before the second rollover", 0, 1023, {2019, 3, 31}},
        {"week 800 is after the first rollover", 0, 800, {2014, 12, 21}},
        {"day 4 of week 1000", 345600, 1000, {2018, 10, 25}},
        {"last second of week 799", 604799, 799, {2034, 8, 5}},
        {"leap day 2020", 6 * 86400, 46, {2020, 2, 29}},
        {"negative seconds count back a day", -1, 800, {2014, 12, 20}},
        {"most negative seconds", kMin, 800, {1946, 12, 2}},
        {"week -2048 is the epoch", 0, -2048, {1980, 1, 6}},
        {"day before 1 January 1980", -6 * 86400, -2048, {1979, 12, 31}},
        {"most negative week saturates", 0, kMin, {0, 1, 1}},
        {"most negative week and seconds saturate", kMin, kMin, {0, 1, 1}},
        {"largest week saturates", kMax, kMax, {65535, 12, 31}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(ToDate(GpsWeekToDate(c.Seconds, c.Week)), c.Expected);
    }
}

// Every day from the GPS epoch to the end of 2099 against the civil calendar; the week is given
// as a receiver would send it (modulo 1024) wherever the rollover rule allows.
TEST(GpsWeekToDateTest, MatchesCivilCalendarFrom1980To2099) {
    using namespace std::chrono;
    const sys_days epoch = 1980y / January / 6;
    const sys_days last = 2099y / December / 31;
    for (int fullWeek = 0; epoch + days{7 * fullWeek} <= last; ++fullWeek) {
        // The inverse of that rule: full weeks from 1824 on are passed less 1024, earlier ones
        // less 2048, which is negative before full week 2048. Full week 1000 is passed as -1048
        // and full week 2000 as 976.
        const int32_t week = fullWeek - 1024 >= 800 ? fullWeek - 1024 : fullWeek - 2048;
        for (int day = 0; day < 7 && epoch + days{7 * fullWeek + day} <= last; ++day) {
            const year_month_day expected{epoch + days{7 * fullWeek + day}};
            const Date want{static_cast<int>(expected.year()),
                            static_cast<int>(static_cast<unsigned>(expected.month())),
                            static_cast<int>(static_cast<unsigned>(expected.day()))};
            // Noon of each day keeps the check away from midnight.
            ASSERT_EQ(ToDate(GpsWeekToDate(day * 86400 + 43200, week)), want)
                << "full week " << fullWeek << " day " << day;
        }
    }
}

} // namespace
} // namespace veltrano
