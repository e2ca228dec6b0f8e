// Time-of-day text and GPS week to calendar date.
#pragma once

#include <cstdint>
#include <string>

namespace veltrano {

// "%02d:%02d:%05.2lf" of a time of day or of week, in seconds; a time of week is reduced to
// its time of day. Non-finite input gives "**:**:**.**".
std::string FormatTimeOfDay(double seconds);

struct CalendarDate {
    uint16_t Year = 1980;
    uint8_t Month = 1;
    uint8_t Day = 6;
};

// Date of a GPS time of week (seconds) in a week counted modulo 1024; valid 1980..2099.
CalendarDate GpsWeekToDate(int32_t secondsOfWeek, int32_t week);

} // namespace veltrano
