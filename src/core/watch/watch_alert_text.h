// The texts and colours of one row of the ALERTS window, computed from a WatchEvent.
#pragma once

#include <string>
#include <string_view>

#include "core/common/rgb.h"
#include "core/watch/watch_event.h"

namespace veltrano {

// A short title for a row or a tooltip, "snr-drop: S/N drop (jamming)"; the kind itself when
// unknown. (WatchKindDescription says at length what a kind means.)
std::string WatchKindTitle(std::string_view kind);

struct WatchAlertRow {
    std::string Time;       // "12:00:05.0 – 12:00:09.5", or "12:00:05.0 – open"
    std::string Kind;       // the kind and its description
    std::string Severity;   // "info", "warning", "severe"
    Rgb SeverityColour;     // grey, orange, red
    std::string Band;       // "L1", "L2" or empty
    std::string Satellites; // "G05 G07 R12"
    std::string Figures;    // "mean drop 12.3 dB-Hz, 5 of 8 satellites"
    std::string Source;     // "recorded" for an events file's, else empty
};

// Grey for info, orange for a warning, red for a severe event.
Rgb WatchSeverityColour(WatchSeverity severity);

WatchAlertRow WatchAlertRowOf(const WatchEvent& event, bool recorded);

// The figures of an event as a person reads them: known names with their unit, others as
// "name value".
std::string WatchFiguresText(const WatchEvent& event);

} // namespace veltrano
