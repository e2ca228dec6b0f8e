// What every panel of the pipeline shows, as one JSON document of one panel per line.
#pragma once

#include <vector>

namespace veltrano {
class Pipeline;
struct WatchEvent;
} // namespace veltrano

namespace veltrano::cli {

class JsonWriter;

// Writes the panels of `pipe` (position, statistic, satellites, snr, sky, height, time_marks,
// connection, used_points, attitude) as one object. A label's text is null while the label
// still shows the caption it starts with; a number beside a text is named after it with its
// unit: "rms2D" and "rms2D_m". With `events`, an "events" member last: the watch's events of
// the stream as `watch --json` prints them, without the computer's clock.
void WritePanels(JsonWriter& json, const Pipeline& pipe,
                 const std::vector<WatchEvent>* events = nullptr);

} // namespace veltrano::cli
