// Reading an events file (`<record file>.events.jsonl`) back into WatchEvents: the lines the
// watch wrote, an event's opening line and its closing line under the same id.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/watch/watch_event.h"

namespace veltrano {

// One JSON line as WatchEventJson writes it; nullopt with the reason in `error` when the line
// is not such an object (not JSON, no kind, a time that is no time, ...).
std::optional<WatchEvent> ParseWatchEventJson(std::string_view line, std::string& error);

struct WatchEventsRead {
    // Each event once, in its latest state (a closing line replaces its opening line), in the
    // order the events first appear.
    std::vector<WatchEvent> Events;
    int BadLines = 0;
    // "line 3: ..." for the first bad line; empty when none was bad.
    std::string FirstError;
};

// Every line of an events file's text; blank lines are passed over, bad ones skipped and
// counted.
WatchEventsRead ReadWatchEvents(std::string_view text);

} // namespace veltrano
