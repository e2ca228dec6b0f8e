// The accuracy report's events section: the interference and integrity watch's events of the
// run as a table.
#pragma once

#include <span>
#include <string>

namespace veltrano {

struct WatchEvent;

// "<h2>Interference and integrity events</h2>" and a table (kind, description, severity,
// start, end, evidence), or a line saying there were none; texts escaped.
void AppendEventsSection(std::string& out, std::span<const WatchEvent> events);

} // namespace veltrano
