// Time-of-day text and GPS week to calendar date.
#include "core/geo/gps_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace veltrano {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr char kNoTime[] = "**:**:**.**";

// Smallest double whose truncation no longer fits an int.
constexpr double kIntFloor = -2147483649.0;

constexpr int64_t kDaysPerCycle = 1461; // four years, the first a leap year

// Day numbers (days since 1 January 1980) of the first and last day the uint16 year can hold:
// 1 January of year 0 starts cycle -495, 31 December 65535 ends cycle 15888.
constexpr int64_t kFirstDay = -495 * kDaysPerCycle;
constexpr int64_t kLastDay = (15888 + 1) * kDaysPerCycle - 1;

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

} // namespace

std::string FormatTimeOfDay(double seconds) {
    if (!std::isfinite(seconds)) return kNoTime;
    double s = seconds;
    // fmod gives the remainder of subtracting a day at a time, in one step, so huge values end.
    if (s >= kSecondsPerDay) s = std::fmod(s, kSecondsPerDay);
    // A negative time is not reduced and prints negative fields; minutes is the field of
    // largest magnitude, and once it no longer fits an int there is nothing sensible to show.
    if (!(s / 60.0 > kIntFloor)) return kNoTime;

    const int hours = static_cast<int>(s / 3600.0);
    while (s >= 3600.0)
        s -= 3600.0;
    const int minutes = static_cast<int>(s / 60.0);
    while (s >= 60.0)
        s -= 60.0;

    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%05.2lf", hours, minutes, s);
    return text;
}

CalendarDate GpsWeekToDate(int32_t secondsOfWeek, int32_t week) {
    // Floor division: equal to truncation for the non-negative times a receiver sends, and a
    // negative time counts back into the previous days instead of onto day 0.
    const int64_t dayOfWeek = FloorDiv(secondsOfWeek, 86400);
    // Weeks arrive modulo 1024: 800..1023 lie between the first and second rollover, the
    // rest after the second.
    const int64_t fullWeek = week < 800 ? int64_t{week} + 2048 : int64_t{week} + 1024;
    // Day 0 is 1 January 1980; the GPS epoch (6 January) is day 5. Days outside what the
    // year field can hold saturate at its first or last day.
    const int64_t days = std::clamp(dayOfWeek + 7 * fullWeek + 5, kFirstDay, kLastDay);

    const int64_t cycle = FloorDiv(days, kDaysPerCycle);
    int dayOfCycle = static_cast<int>(days - cycle * kDaysPerCycle); // 0..1460
    int yearInCycle = 0;
    bool leap = true;
    if (dayOfCycle >= 366) {
        dayOfCycle -= 366;
        yearInCycle = dayOfCycle / 365 + 1;
        dayOfCycle %= 365;
        leap = false;
    }

    const std::array<int, 12> monthLengths{31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                                           31};
    int month = 0;
    while (dayOfCycle >= monthLengths[month])
        dayOfCycle -= monthLengths[month++];

    CalendarDate date;
    date.Year = static_cast<uint16_t>(1980 + 4 * cycle + yearInCycle);
    date.Month = static_cast<uint8_t>(month + 1);
    date.Day = static_cast<uint8_t>(dayOfCycle + 1);
    return date;
}

} // namespace veltrano
