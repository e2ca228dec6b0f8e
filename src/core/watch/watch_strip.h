// The strip of events under the seek bar of a recording: where each event lies on the
// recording's time span, its colour and its text.
#pragma once

#include <string>
#include <vector>

#include "core/common/rgb.h"
#include "core/watch/watch_event.h"

namespace veltrano {

struct WatchStripSpan {
    double From = 0; // share of the span, 0 ... 1
    double To = 0;   // >= From; an instant has From == To
    Rgb Colour;      // the severity's
    std::string Text;
    bool Recorded = false;
};

// The span of a recording, as its seek index gives it: seconds since 1970 when `Dated`, else
// since the first day's midnight.
struct WatchStripRange {
    double First = 0;
    double Last = 0;
    bool Dated = false;
};

// One span per event with a known start inside the range (an open event reaches its end),
// the recorded ones first so that those found again lie on top.
std::vector<WatchStripSpan> WatchStripSpans(const std::vector<WatchEvent>& found,
                                            const std::vector<WatchEvent>& recorded,
                                            const WatchStripRange& range);

} // namespace veltrano
