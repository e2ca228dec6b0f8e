// Test helper: a broken-down local time from its calendar fields.
#pragma once

#include <ctime>

namespace veltrano::test {

inline std::tm MakeTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace veltrano::test
