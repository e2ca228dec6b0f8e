// TimeMarkStatistic: intervals between consecutive time mark events, their extremes and the
// chart point of each interval's deviation from one second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

class NmeaReader;

struct TimeMarkPoint {
    double Counter = 0;     // x: the event counter
    double DeviationNs = 0; // y: (interval - 1 s) in ns
};

// What the window shows after one event. Delta and Point are set only when the event formed an
// interval with the one before; otherwise the label and the chart stay as they are.
struct TimeMarkTexts {
    std::string Counter; // "counter / intervals"
    std::string Time;    // s of the GPS week
    std::optional<std::string> Delta;
    std::string DeltaMin;   // "N/A" until an interval was measured
    std::string DeltaMax;   // "N/A" until an interval was measured
    std::string PeakToPeak; // "N/A" until an interval was measured
    std::optional<TimeMarkPoint> Point;
};

class TimeMarkStatistic {
public:
    // One event: the counter and time fields of a TME sentence.
    TimeMarkTexts Take(std::string_view counterField, std::string_view timeField);
    // The event of the reader's last TME sentence.
    TimeMarkTexts Take(const NmeaReader& reader);

    // Forgets every event and interval; the next event starts afresh.
    void Clear();

private:
    int32_t PrevCounter = 0; // 0: no previous event (a counter of 0 never starts an interval)
    int32_t DeltaCount = 0;  // intervals measured; DeltaMin and DeltaMax hold values when > 0
    double PrevTime = 0;     // s
    double DeltaMin = 0;     // s
    double DeltaMax = 0;     // s
};

} // namespace veltrano
