// UTC instants of solutions: civil dates to day numbers, ISO 8601 texts, and the bounds a user
// gives for a time span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

inline constexpr double kSecondsPerDay = 86400.0;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int year, int month, int day);
// The date of a day number, the other way.
struct Civil {
    int64_t Year;
    int Month, Day;
};
Civil CivilFromDays(int64_t days);

// When a solution was computed. Without a date (an NMEA stream without RMC) only the time of
// day is known, counted on across midnights by the one who collects the solutions.
struct SolutionTime {
    bool Known = false;   // a time was given at all
    bool HasDate = false; // Seconds counts from 1970-01-01, else from the first day's midnight
    double Seconds = 0;

    double TimeOfDay() const;
};

// Counts undated times of day on across midnights: a time more than half a day below the last
// one is the next day's. Dated and unknown times pass unchanged.
class DayContinuation {
public:
    SolutionTime Continue(SolutionTime time);

private:
    double DayOffset = 0; // s added to undated times
    std::optional<double> LastUndated;
};

// "YYYY-MM-DDTHH:MM:SS.sssZ" with `decimals` (0..3) digits of the second; with no date,
// "HH:MM:SS.sss". Empty for an unknown time.
std::string IsoTimeText(const SolutionTime& time, int decimals = 3);

// A --from or --to bound: "YYYY-MM-DDTHH:MM:SS[.s...][Z]" (a space may replace the T) is an
// instant; "HH:MM:SS[.s...]" a time of day, compared with the solutions' time of day.
struct TimeBound {
    bool TimeOfDayOnly = false;
    double Seconds = 0; // since 1970-01-01, or since midnight
};
std::optional<TimeBound> ParseTimeBound(std::string_view text);

// Whether a solution's time lies within [from, to] (a missing bound is open). With a bound
// given, an unknown time lies nowhere; a time-of-day bound is compared with the time of day, a
// dated bound with dated times only.
bool TimeInSpan(const SolutionTime& time, const std::optional<TimeBound>& from,
                const std::optional<TimeBound>& to);

} // namespace veltrano
