// UTC instants: day numbers, ISO 8601 texts and user bounds.
#include "core/review/utc_time.h"

#include <cmath>

#include "core/text/number_text.h"

namespace veltrano {

// Converts between proleptic Gregorian dates and day numbers since 1970-01-01, formats
// SolutionTime as ISO 8601, parses --from/--to bounds and tests times against them. DaysFromCivil
// and CivilFromDays are inverse, both working in 400-year eras of 146097 days with years starting
// in March. IsoTimeText uses CivilFromDays for dated times, and ParseTimeBound uses DaysFromCivil
// so bounds share the seconds scale of SolutionTime. DayContinuation keeps an offset between
// calls, so it must see undated times in stream order.
int64_t DaysFromCivil(int year, int month, int day) {
    // Years counted from March, so that the leap day ends the year.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01, y is 1969, era 4, yearOfEra 369 and dayOfYear 306. Then dayOfEra is 135080,
    // and 4·146097 + 135080 − 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

Civil CivilFromDays(int64_t days) {
    // Shifts the epoch to 0000-03-01; floor division below keeps negative days in the right era.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Removes the leap days counted so far; the result lies in 0..399.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp 0 is March, so mp 10 and 11 are January and February, which belong to the next calendar
    // year.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

namespace {

// Reads exactly `count` digits at `at`.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
    // Only plain digits; a sign, a space or a short text fails.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "HH:MM:SS[.s...]" from `at` to the end (a trailing Z allowed when `zone`): seconds of day.
std::optional<double> TimeOfDayAt(std::string_view text, size_t at, bool zone) {
    // The Z is stripped only for instants, so a time-of-day bound with Z fails.
    if (zone && !text.empty() && text.back() == 'Z') text.remove_suffix(1);
    const auto h = Digits(text, at, 2), m = Digits(text, at + 3, 2), s = Digits(text, at + 6, 2);
    // The seconds digits at at+6 succeeded, so the text reaches at+8 and both colon reads stay in
    // range.
    if (!h || !m || !s || text[at + 2] != ':' || text[at + 5] != ':') return std::nullopt;
    // Second 60 is accepted for a leap second.
    if (*h > 23 || *m > 59 || *s > 60) return std::nullopt;
    double seconds = *h * 3600.0 + *m * 60.0 + *s;
    size_t i = at + 8;
    if (i < text.size()) {
        // A fraction needs '.' and at least one digit: "12:00:00." fails, and so does any other
        // trailing character.
        if (text[i] != '.' || i + 1 == text.size()) return std::nullopt;
        double scale = 0.1;
        for (++i; i < text.size(); ++i, scale /= 10) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            seconds += (text[i] - '0') * scale;
        }
    }
    return seconds;
}

} // namespace

double SolutionTime::TimeOfDay() const {
    // fmod keeps the sign; −10 s becomes 86390 s.
    const double day = std::fmod(Seconds, kSecondsPerDay);
    return day < 0 ? day + kSecondsPerDay : day;
}

std::string IsoTimeText(const SolutionTime& time, int decimals) {
    if (!time.Known || !std::isfinite(time.Seconds)) return {};
    // Rounded once, in whole units of the last digit, so that 59.9996 s carries into the minute.
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounded once in units of the last digit: 59.9996 s at 3 decimals is 59999.6, which rounds to
    // 60000 units and prints as a full minute.
    const auto units =
        static_cast<int64_t>(std::llround(time.Seconds * static_cast<double>(scale)));
    const int64_t perDay = 86400 * scale;
    int64_t days = units / perDay;
    int64_t rest = units % perDay;
    // Truncating division rounds negative units towards zero; this turns it into a floor so the
    // time of day stays positive.
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    std::string text;
    if (time.HasDate) {
        const Civil c = CivilFromDays(days);
        AppendInt(text, c.Year, 4, true);
        text += '-';
        AppendInt(text, c.Month, 2, true);
        text += '-';
        AppendInt(text, c.Day, 2, true);
        text += 'T';
    }
    const int64_t wholeSeconds = rest / scale;
    AppendInt(text, wholeSeconds / 3600, 2, true);
    text += ':';
    AppendInt(text, wholeSeconds / 60 % 60, 2, true);
    text += ':';
    AppendInt(text, wholeSeconds % 60, 2, true);
    if (decimals > 0) {
        text += '.';
        AppendInt(text, rest % scale, decimals, true);
    }
    if (time.HasDate) text += 'Z';
    return text;
}

std::optional<TimeBound> ParseTimeBound(std::string_view text) {
    // A colon at index 2 marks a time of day. For example, "12:30:00" gives TimeOfDayOnly with
    // 45000 s.
    if (text.size() >= 8 && text[2] == ':') {
        const auto seconds = TimeOfDayAt(text, 0, false);
        if (!seconds) return std::nullopt;
        return TimeBound{true, *seconds};
    }
    const auto y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    // 19 characters, "YYYY-MM-DDTHH:MM:SS", keep index 10 and the time fields within the text.
    if (!y || !mo || !d || text[4] != '-' || text[7] != '-' || text.size() < 19)
        return std::nullopt;
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > 31) return std::nullopt;
    const auto seconds = TimeOfDayAt(text, 11, true);
    if (!seconds) return std::nullopt;
    return TimeBound{false,
                     static_cast<double>(DaysFromCivil(*y, *mo, *d)) * kSecondsPerDay + *seconds};
}

bool TimeInSpan(const SolutionTime& time, const std::optional<TimeBound>& from,
                const std::optional<TimeBound>& to) {
    const auto within = [&time](const TimeBound& bound, bool isFrom) {
        // An unknown time fails any given bound, and a dated bound fails undated times.
        if (!time.Known || (!bound.TimeOfDayOnly && !time.HasDate)) return false;
        const double t = bound.TimeOfDayOnly ? time.TimeOfDay() : time.Seconds;
        return isFrom ? t >= bound.Seconds : t <= bound.Seconds;
    };
    // Both bounds are inclusive; an absent one always passes.
    return (!from || within(*from, true)) && (!to || within(*to, false));
}

SolutionTime DayContinuation::Continue(SolutionTime time) {
    // Dated and unknown times leave the offset and the last time untouched.
    if (!time.Known || time.HasDate) return time;
    // For example, last 86390 s and now 10 s: 10 < 86390 − 43200, so a day is added and 86410 s
    // results.
    if (LastUndated && time.Seconds < *LastUndated - kSecondsPerDay / 2)
        DayOffset += kSecondsPerDay;
    LastUndated = time.Seconds;
    time.Seconds += DayOffset;
    return time;
}

} // namespace veltrano
