// The accuracy report's table of the watch's events.
#include "core/review/report_events.h"

#include <cstdio>

#include "core/review/markup_text.h"
#include "core/watch/watch_event.h"

namespace veltrano {

namespace {

void AppendCell(std::string& out, std::string_view text) {
    out += "<td>";
    AppendEscaped(out, text);
    out += "</td>";
}

// The band, the satellites and the figures, as the events file names them.
std::string Evidence(const WatchEvent& e) {
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += "; ";
        text += part;
    };
    if (e.Band) add("band " + std::to_string(e.Band));
    if (!e.Satellites.empty()) {
        std::string sats;
        for (const std::string& s : e.Satellites)
            sats += (sats.empty() ? "" : " ") + s;
        add(sats);
    }
    for (const auto& [name, value] : e.Figures) {
        char number[48];
        std::snprintf(number, sizeof number, "%.6g", value);
        add(name + " " + number);
    }
    return text;
}

} // namespace

void AppendEventsSection(std::string& out, std::span<const WatchEvent> events) {
    out += "<h2>Interference and integrity events</h2>\n";
    if (events.empty()) {
        out += "<p id=\"events\">No interference or integrity events.</p>\n";
        return;
    }
    out += "<table id=\"events\">\n<tr><th>Kind</th><th>Description</th><th>Severity</th>"
           "<th>Start</th><th>End</th><th>Evidence</th></tr>\n";
    for (const WatchEvent& e : events) {
        out += "<tr>";
        AppendCell(out, e.Kind);
        AppendCell(out, WatchKindDescription(e.Kind));
        AppendCell(out, WatchSeverityName(e.Severity));
        AppendCell(out, IsoTimeText(e.Start, 3));
        AppendCell(out, e.End ? IsoTimeText(*e.End, 3) : std::string("open"));
        AppendCell(out, Evidence(e));
        out += "</tr>\n";
    }
    out += "</table>\n";
}

} // namespace veltrano
