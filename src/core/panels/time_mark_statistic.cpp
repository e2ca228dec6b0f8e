// Interval statistic of time mark events.
#include "core/panels/time_mark_statistic.h"

#include <cmath>
#include <cstdio>

#include "core/geo/nmea_fields.h"
#include "core/panels/nmea_integer.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

namespace {

constexpr double kWeekSeconds = 604800.0;
// An interval this negative means the time restarted at the beginning of a new week.
constexpr double kRolloverLimit = -604770.0;
constexpr char kNone[] = "N/A";

std::string Seconds(double value) {
    char text[400]; // room for every double in "%.9f"
    std::snprintf(text, sizeof text, "%.9f", value);
    return text;
}

} // namespace

TimeMarkTexts TimeMarkStatistic::Take(std::string_view counterField, std::string_view timeField) {
    const int32_t counter = NmeaFieldInteger(counterField);
    const double t = NmeaFieldNumber(timeField);
    TimeMarkTexts out;
    if (PrevCounter != 0 && static_cast<int64_t>(PrevCounter) == int64_t{counter} - 1) {
        double delta = t - PrevTime;
        if (delta < kRolloverLimit) delta += kWeekSeconds;
        const double deviationNs = (delta - 1.0) * 1e9;
        // A time that is no number, or so large that the deviation is none (a broken field),
        // would stick in the extremes and the chart's axes for good: no interval then.
        if (std::isfinite(deviationNs)) {
            if (DeltaCount == 0 || DeltaMin > delta) DeltaMin = delta;
            if (DeltaCount == 0 || DeltaMax < delta) DeltaMax = delta;
            out.Point = TimeMarkPoint{static_cast<double>(counter), deviationNs};
            out.Delta = Seconds(delta);
            ++DeltaCount;
        }
    }
    PrevCounter = counter;
    PrevTime = t;

    char counterText[32];
    std::snprintf(counterText, sizeof counterText, "%d / %d", static_cast<int>(counter),
                  static_cast<int>(DeltaCount));
    out.Counter = counterText;
    out.Time = Seconds(t);
    const bool measured = DeltaCount > 0;
    out.DeltaMin = measured ? Seconds(DeltaMin) : kNone;
    out.DeltaMax = measured ? Seconds(DeltaMax) : kNone;
    out.PeakToPeak = measured ? Seconds(DeltaMax - DeltaMin) : kNone;
    return out;
}

TimeMarkTexts TimeMarkStatistic::Take(const NmeaReader& reader) {
    return Take(reader.Field(kSentenceTme, 1), reader.Field(kSentenceTme, 2));
}

void TimeMarkStatistic::Clear() {
    *this = TimeMarkStatistic();
}

} // namespace veltrano
