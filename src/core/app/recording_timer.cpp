// RecordingTimer: the recording timer's state, clock texts and start/stop minute tests.
#include "core/app/recording_timer.h"

#include <climits>
#include <cstdio>

namespace veltrano {

namespace {

// Places of the numbers in the masked edits "dd.mm.yyyy" and "hh:mm".
constexpr size_t kDayAt = 0;
// Offsets follow the masks: in "dd.mm.yyyy" the month starts at 3 and the year at 6, and in
// "hh:mm" the minutes start at 3.
constexpr size_t kMonthAt = 3;
constexpr size_t kYearAt = 6;
constexpr size_t kHourAt = 0;
constexpr size_t kMinuteAt = 3;

} // namespace

// Reads digits until the first non-digit or the end of text, so "ab12x" at position 2 gives 12.
// The running value is kept in a long long and returned as INT_MAX as soon as it passes it, so a
// long run cannot overflow.
int NumberAt(std::string_view text, size_t position) {
    long long value = 0;
    for (size_t i = position; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

bool MinuteMatches(std::string_view dateText, std::string_view timeText, const std::tm& now) {
    // Widened: a std::tm from elsewhere may hold any int.
    return NumberAt(dateText, kYearAt) == static_cast<long long>(now.tm_year) + 1900 &&
           NumberAt(dateText, kMonthAt) == static_cast<long long>(now.tm_mon) + 1 &&
           NumberAt(dateText, kDayAt) == now.tm_mday &&
           NumberAt(timeText, kHourAt) == now.tm_hour &&
           NumberAt(timeText, kMinuteAt) == now.tm_min;
}

std::string ClockTimeText(const std::tm& now) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

std::string ClockDateText(const std::tm& now) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02lld.%04lld", now.tm_mday,
                  static_cast<long long>(now.tm_mon) + 1,
                  static_cast<long long>(now.tm_year) + 1900);
    return text;
}

void RecordingTimer::PrepareEdits() {
    // An armed timer keeps the times the user set; only a disarmed one is reset to the last tick.
    if (IsArmed) return;
    StartTime = StopTime = LastTime;
    StartDate = StopDate = LastDate;
}

TimerTick RecordingTimer::Tick(const std::tm& now) {
    TimerTick tick;
    tick.TimeText = ClockTimeText(now);
    tick.DateText = ClockDateText(now);
    char minute[32];
    // The minute is kept in the "hh:mm" form of the edits, so PrepareEdits can copy it straight
    // in.
    std::snprintf(minute, sizeof minute, "%02d:%02d", now.tm_hour, now.tm_min);
    LastTime = minute;
    LastDate = tick.DateText;
    // While disarmed, a tick only updates the clock texts, and Start and Stop stay false.
    if (!IsArmed) return tick;
    tick.Start = MinuteMatches(StartDate, StartTime, now);
    tick.Stop = MinuteMatches(StopDate, StopTime, now);
    // Both tests run before disarming, so when start and stop name the same minute, that tick
    // reports both.
    if (tick.Stop) IsArmed = false;
    return tick;
}

} // namespace veltrano
