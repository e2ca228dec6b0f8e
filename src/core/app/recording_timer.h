// RecordingTimer: the recording timer's state, clock texts and start/stop minute tests.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace veltrano {

// The run of decimal digits that begins at `position` (0-based) of `text`, 0 when there is none
// there; a run too long for an int gives INT_MAX, which matches no clock value.
int NumberAt(std::string_view text, size_t position);

// True when the date edit ("dd.mm.yyyy") and the time edit ("hh:mm") name the minute of `now`
// (local time). An unfilled place ("_") ends a number: "5_" reads 5, "_5" and "__" read 0.
bool MinuteMatches(std::string_view dateText, std::string_view timeText, const std::tm& now);

// "hh:mm:ss" and "dd.mm.yyyy" of `now`, as the timer window shows the clock.
std::string ClockTimeText(const std::tm& now);
std::string ClockDateText(const std::tm& now);

// What one tick of the timer found; the window starts and stops the recording from it (start
// only in STOP, stop only in REC), start first.
struct TimerTick {
    std::string TimeText; // "hh:mm:ss"
    std::string DateText; // "dd.mm.yyyy"
    bool Start = false;   // the start minute has come
    bool Stop = false;    // the stop minute has come; the timer has disarmed itself
};

// The timer window's state. It is not saved: every run starts disarmed.
class RecordingTimer {
public:
    // The four masked edits ("hh:mm" and "dd.mm.yyyy"), as the window shows them.
    std::string StartTime;
    std::string StartDate;
    std::string StopTime;
    std::string StopDate;

    bool Armed() const { return IsArmed; }
    void Arm() { IsArmed = true; }
    void Disarm() { IsArmed = false; }

    // When the window is shown: a disarmed timer fills all four edits with the minute and date of
    // the last tick; an armed one keeps what was set.
    void PrepareEdits();

    // Once a second with the local time, shown or not. Each tick of the start minute reports
    // Start again, so a recording that could not start or was stopped is tried again. A stop
    // match disarms the timer whether or not anything was recording.
    TimerTick Tick(const std::tm& now);

private:
    bool IsArmed = false;
    // Minute and date of the last tick in the edits' form; zeros before the first tick.
    std::string LastTime = "00:00";
    std::string LastDate = "00.00.0000";
};

} // namespace veltrano
