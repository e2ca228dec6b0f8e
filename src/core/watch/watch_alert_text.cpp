// Row texts of the ALERTS window: times to the tenth of a second, kinds described, figures with
// their units.
#include "core/watch/watch_alert_text.h"

#include <cmath>
#include <cstdio>

namespace veltrano {

namespace {

// Pairs an event kind with the words shown after it in the row title; WatchKindTitle looks the
// kind up in kKinds by a linear scan.
struct KindText {
    std::string_view Kind;
    const char* Description;
};

constexpr KindText kKinds[] = {
    {kWatchSnrDrop, "S/N drop (jamming)"},
    {kWatchSkyCountDrop, "satellites lost (jamming or blockage)"},
    {kWatchSnrUniform, "uniform S/N (spoofing?)"},
    {kWatchSnrRise, "S/N rising on all (spoofing?)"},
    {kWatchPositionJump, "position jump (spoofing?)"},
    {kWatchTimeJump, "time jump (spoofing?)"},
    {kWatchSkyJump, "sky moved (spoofing?)"},
    {kWatchFixLost, "fix lost"},
    {kWatchRtkLost, "RTK fixed lost"},
    {kWatchDop, "DOP over limit"},
    {kWatchDiffAge, "corrections too old"},
};

struct FigureText {
    std::string_view Name;
    const char* Format; // printf format of the value
};

// Each format takes exactly one double, the figure's value, so counts are printed with %.0f rather
// than an integer conversion.
constexpr FigureText kFigures[] = {
    {"mean_drop_db", "mean drop %.1f dB-Hz"},
    {"satellites_dropped", "%.0f satellites dropped"},
    {"satellites_tracked", "of %.0f tracked"},
    {"satellites_before", "%.0f satellites before"},
    {"satellites_now", "%.0f now"},
    {"spread_db", "spread %.1f dB-Hz"},
    {"mean_snr_db", "mean %.1f dB-Hz"},
    {"mean_rise_db", "mean rise %.1f dB-Hz"},
    {"satellites_rising", "%.0f rising"},
    {"mean_move_deg", "moved %.1f°"},
    {"satellites_moved", "%.0f satellites moved"},
    {"jump_m", "jump %.0f m"},
    {"distance_m", "moved %.0f m"},
    {"speed_ms", "speed %.1f m/s"},
    {"step_s", "step %.3f s"},
    {"age_s", "age %.1f s"},
    {"hdop", "HDOP %.1f"},
    {"vdop", "VDOP %.1f"},
    {"from_type", "from type %.0f"},
    {"to_type", "to type %.0f"},
};

// The time of day to the tenth of a second; the date is left to the window's title.
std::string TimeOfDayText(const SolutionTime& time) {
    if (!time.Known) return "--:--:--";
    const double day = time.TimeOfDay();
    // Rounding to tenths before splitting lets carries go through: 3599.96 s gives 36000 tenths,
    // shown as 01:00:00.0 rather than 00:59:60.0; the % 24 turns a day rounded up to its end into
    // 00:00:00.0.
    const long tenths = std::lround(day * 10);
    char text[24];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%ld", tenths / 36000 % 24,
                  tenths / 600 % 60, tenths / 10 % 60, tenths % 10);
    return text;
}

} // namespace

// A kind missing from kKinds is shown by its own name alone, without a description.
std::string WatchKindTitle(std::string_view kind) {
    for (const KindText& k : kKinds)
        if (k.Kind == kind) return std::string(kind) + ": " + k.Description;
    return std::string(kind);
}

// Joins the figures, in the event's order, with ", ".
std::string WatchFiguresText(const WatchEvent& event) {
    std::string out;
    for (const auto& [name, value] : event.Figures) {
        if (!out.empty()) out += ", ";
        char text[64];
        const FigureText* known = nullptr;
        // Without a break the scan keeps the last entry whose name matches.
        for (const FigureText& f : kFigures)
            if (f.Name == name) known = &f;
        // snprintf cuts any text longer than 63 characters, so one figure can never overrun the
        // buffer.
        if (known)
            std::snprintf(text, sizeof text, known->Format, value);
        else
            std::snprintf(text, sizeof text, "%s %.6g", name.c_str(), value);
        out += text;
    }
    return out;
}

// Severe is red and Warning orange; Info and any other severity fall to grey.
Rgb WatchSeverityColour(WatchSeverity severity) {
    switch (severity) {
    case WatchSeverity::Severe:
        return {220, 0, 0};
    case WatchSeverity::Warning:
        return {230, 140, 0};
    default:
        return {128, 128, 128};
    }
}

WatchAlertRow WatchAlertRowOf(const WatchEvent& event, bool recorded) {
    WatchAlertRow row;
    // An event without an end is still open and shows "open" in place of its end time.
    row.Time = TimeOfDayText(event.Start) + " – " +
               (event.End ? TimeOfDayText(*event.End) : std::string("open"));
    row.Kind = WatchKindTitle(event.Kind);
    row.Severity = std::string(WatchSeverityName(event.Severity));
    row.SeverityColour = WatchSeverityColour(event.Severity);
    // Band 0 means the event is not tied to a band; SkyWatch's S/N drops set 1 or 2, shown as L1
    // or L2.
    if (event.Band) row.Band = "L" + std::to_string(event.Band);
    for (const std::string& s : event.Satellites) {
        if (!row.Satellites.empty()) row.Satellites += ' ';
        row.Satellites += s;
    }
    row.Figures = WatchFiguresText(event);
    // Events read back from a recording are marked; live ones leave Source empty.
    if (recorded) row.Source = "recorded";
    return row;
}

} // namespace veltrano
