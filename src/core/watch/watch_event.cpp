// Event kinds, the JSON line of an event and its text for a person.
#include "core/watch/watch_event.h"

#include "core/review/markup_text.h"

#include <cmath>
#include <cstdio>

namespace veltrano {

namespace {

// JSON has no literal for NaN or infinity, so such a figure is written as null;
// ParseWatchEventJson keeps only number members as figures, so a null figure disappears when the
// line is read back. "%.6g" keeps six significant digits: 12.3456789 becomes "12.3457", and
// 0.0000001 becomes "1e-07".
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    out += text;
}

// Seconds of the computer's clock, to the millisecond.
void AppendWall(std::string& out, double seconds) {
    // Fixed three decimals instead of "%g", because six significant digits would drop the
    // milliseconds of a large clock value; for example, 12.3456 becomes "12.346".
    if (!std::isfinite(seconds)) {
        out += "null";
        return;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    out += text;
}

// An empty time text is written as null rather than "", because ReadTime rejects a string that is
// no time but accepts null as an unknown time.
void AppendTime(std::string& out, const SolutionTime& time) {
    const std::string text = IsoTimeText(time, 3);
    if (text.empty())
        out += "null";
    else
        AppendJsonString(out, text);
}

} // namespace

bool IsJammingKind(std::string_view kind) {
    // Sky-count drops count as jamming here even though obstruction can also cause them; only
    // these two kinds qualify.
    return kind == kWatchSnrDrop || kind == kWatchSkyCountDrop;
}

bool IsSpoofingKind(std::string_view kind) {
    return kind == kWatchSnrUniform || kind == kWatchSnrRise || kind == kWatchPositionJump ||
           kind == kWatchTimeJump || kind == kWatchSkyJump;
}

// Searches the table in order, so an unknown kind returns an empty view. The texts are literals in
// a static table, so the returned view stays valid for the whole run.
std::string_view WatchKindDescription(std::string_view kind) {
    struct Meaning {
        std::string_view Kind;
        std::string_view Text;
    };
    static constexpr Meaning kMeanings[] = {
        {kWatchSnrDrop, "Most satellites fell well below their usual S/N together (jamming)"},
        {kWatchSkyCountDrop,
         "Many satellites above the mask lost at once (jamming, or an obstruction)"},
        {kWatchSnrUniform,
         "S/N implausibly alike on all satellites whatever their elevation (spoofing)"},
        {kWatchSnrRise, "S/N rising on all satellites together (spoofing)"},
        {kWatchPositionJump, "The position moved further than the reported speed allows"},
        {kWatchTimeJump, "The receiver's time or date stepped"},
        {kWatchSkyJump, "Every satellite's place in the sky changed at once (spoofing)"},
        {kWatchFixLost, "The receiver lost its fix"},
        {kWatchRtkLost, "The solution fell from RTK fixed to float or single"},
        {kWatchDop, "HDOP or VDOP over the limit"},
        {kWatchDiffAge, "The differential corrections grew older than the limit"},
    };
    for (const Meaning& m : kMeanings)
        if (m.Kind == kind) return m.Text;
    return {};
}

std::string_view WatchSeverityName(WatchSeverity severity) {
    // Every value other than Info and Severe maps to "warning"; ParseWatchEventJson accepts only
    // these three names back.
    switch (severity) {
    case WatchSeverity::Info:
        return "info";
    case WatchSeverity::Severe:
        return "severe";
    default:
        return "warning";
    }
}

std::optional<double> WatchEvent::Figure(std::string_view name) const {
    // If two figures share a name, the first one wins.
    for (const auto& [key, value] : Figures)
        if (key == name) return value;
    return std::nullopt;
}

// Figures become members of the top-level object itself, after "satellites". When the line is read
// back, a figure whose name matches a fixed member such as "band" is not restored as a figure.
std::string WatchEventJson(const WatchEvent& event, bool wallTimes) {
    std::string out = "{\"id\":";
    out += std::to_string(event.Id);
    out += ",\"kind\":";
    AppendJsonString(out, event.Kind);
    out += ",\"start\":";
    AppendTime(out, event.Start);
    out += ",\"end\":";
    // An open event gets "end":null; the reader then leaves End empty, so the event is still
    // Open() after the round trip.
    if (event.End)
        AppendTime(out, *event.End);
    else
        out += "null";
    // Without wall times both keys are left out; the reader then keeps StartWallS at 0 and
    // EndWallS empty.
    if (wallTimes) {
        out += ",\"start_wall\":";
        AppendWall(out, event.StartWallS);
        out += ",\"end_wall\":";
        if (event.EndWallS)
            AppendWall(out, *event.EndWallS);
        else
            out += "null";
    }
    out += ",\"severity\":";
    AppendJsonString(out, WatchSeverityName(event.Severity));
    out += ",\"band\":";
    out += std::to_string(event.Band);
    out += ",\"satellites\":[";
    for (size_t i = 0; i < event.Satellites.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(out, event.Satellites[i]);
    }
    out += ']';
    for (const auto& [name, value] : event.Figures) {
        out += ',';
        AppendJsonString(out, name);
        out += ':';
        AppendNumber(out, value);
    }
    out += '}';
    return out;
}

// Builds a line like "12:00:05.000 .. 12:00:09.000 warning snr-drop ended band 1: G05 G07
// mean_drop_db=12.3"; an open event reads "... .. warning snr-drop started".
std::string WatchEventText(const WatchEvent& event) {
    std::string out = IsoTimeText(event.Start, 3);
    if (out.empty()) out = "(no time)";
    out += event.End ? " .. " + IsoTimeText(*event.End, 3) : std::string(" ..");
    out += ' ';
    out += WatchSeverityName(event.Severity);
    out += ' ';
    out += event.Kind;
    out += event.End ? " ended" : " started";
    if (event.Band) out += " band " + std::to_string(event.Band);
    // The colon is added only when satellites or figures follow it.
    if (!event.Satellites.empty() || !event.Figures.empty()) out += ':';
    for (const std::string& s : event.Satellites)
        out += ' ' + s;
    for (const auto& [name, value] : event.Figures) {
        char text[64];
        std::snprintf(text, sizeof text, " %s=%.6g", name.c_str(), value);
        out += text;
    }
    return out;
}

} // namespace veltrano
