// Events placed on a recording's time span.
#include "core/watch/watch_strip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/review/utc_time.h"
#include "core/watch/watch_alert_text.h"

namespace veltrano {

namespace {

// An event's time on the range's clock: a time of day is put on the range's first day when the
// range is dated, and a dated time reduced to its time of day when it is not.
std::optional<double> OnRange(const SolutionTime& time, const WatchStripRange& range) {
    if (!time.Known) return std::nullopt;
    if (time.HasDate == range.Dated) return time.Seconds;
    if (range.Dated)
        return std::floor(range.First / kSecondsPerDay) * kSecondsPerDay + time.Seconds;
    return time.TimeOfDay();
}

void Add(std::vector<WatchStripSpan>& spans, const WatchEvent& event, bool recorded,
         const WatchStripRange& range) {
    const std::optional<double> start = OnRange(event.Start, range);
    if (!start) return;
    std::optional<double> end = event.End ? OnRange(*event.End, range) : range.Last;
    if (!end || *end < *start) end = start;
    if (*end < range.First || *start > range.Last) return;
    const double length = range.Last - range.First;
    const auto share = [&](double t) {
        return length > 0 ? std::clamp((t - range.First) / length, 0.0, 1.0) : 0.0;
    };
    WatchStripSpan span;
    span.From = share(*start);
    span.To = share(*end);
    span.Colour = WatchSeverityColour(event.Severity);
    span.Text = WatchKindTitle(event.Kind) + "\n" + WatchEventText(event);
    if (recorded) span.Text += "\n(recorded)";
    span.Recorded = recorded;
    spans.push_back(std::move(span));
}

} // namespace

std::vector<WatchStripSpan> WatchStripSpans(const std::vector<WatchEvent>& found,
                                            const std::vector<WatchEvent>& recorded,
                                            const WatchStripRange& range) {
    std::vector<WatchStripSpan> spans;
    for (const WatchEvent& e : recorded)
        Add(spans, e, true, range);
    for (const WatchEvent& e : found)
        Add(spans, e, false, range);
    return spans;
}

} // namespace veltrano
