// The accuracy report's table of the watch's events.
#include "core/review/report_events.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "core/review/markup_text.h"
#include "core/watch/watch_event.h"

namespace veltrano {

namespace {

// Rows of the table; the rest are counted.
constexpr size_t kListedEvents = 12;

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
    // A day can hold hundreds of events: the page counts them all by kind and lists the first.
    std::map<std::string, int> byKind;
    for (const WatchEvent& e : events)
        ++byKind[e.Kind];
    std::string counts;
    for (const auto& [kind, count] : byKind)
        counts += (counts.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    out += "<p id=\"event-counts\">";
    AppendEscaped(out, std::to_string(events.size()) + " events: " + counts + ".");
    out += "</p>\n";
    out += "<table id=\"events\">\n<tr><th>Kind</th><th>Description</th><th>Severity</th>"
           "<th>Start</th><th>End</th><th>Evidence</th></tr>\n";
    for (const WatchEvent& e : events.first(std::min(events.size(), kListedEvents))) {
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
    if (events.size() > kListedEvents)
        out += "<p>" + std::to_string(events.size() - kListedEvents) +
               " more: <code>veltrano-cli watch</code> lists every event of the recording.</p>\n";
}

} // namespace veltrano
