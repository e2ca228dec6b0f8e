// Events files read back: each line checked, bad ones skipped and counted.
#include "core/watch/watch_event_read.h"

#include <algorithm>

#include "core/text/json_value.h"

namespace veltrano {

namespace {

// The members every line has; any other number member is a figure.
constexpr std::string_view kFixedMembers[] = {
    "id", "kind", "start", "end", "start_wall", "end_wall", "severity", "band", "satellites"};

// A missing or null member gives a default SolutionTime and success, so a line without a start
// still parses. Any other non-string value, or a string ParseTimeBound rejects, fails with the
// member's quoted name in `error`. A bound that is only a time of day gets HasDate false.
bool ReadTime(const JsonValue* value, SolutionTime& time, std::string& error,
              std::string_view name) {
    if (!value || value->Type == JsonValue::Kind::Null) {
        time = {};
        return true;
    }
    std::optional<TimeBound> bound;
    if (value->Type == JsonValue::Kind::String) bound = ParseTimeBound(value->Text);
    if (!bound) {
        error = std::string(name) + " is not a time (YYYY-MM-DDTHH:MM:SS.sssZ or HH:MM:SS.sss)";
        return false;
    }
    time = {.Known = true, .HasDate = !bound->TimeOfDayOnly, .Seconds = bound->Seconds};
    return true;
}

// Only a JSON number counts; a string such as "5" gives nullopt, so the caller keeps its default.
std::optional<double> NumberOf(const JsonValue* value) {
    if (value && value->Type == JsonValue::Kind::Number) return value->Number;
    return std::nullopt;
}

} // namespace

// "kind" is the only required member and must be a non-empty string; every other member falls back
// to the WatchEvent default when it is missing.
std::optional<WatchEvent> ParseWatchEventJson(std::string_view line, std::string& error) {
    const std::optional<JsonValue> doc = ParseJson(line, error);
    if (!doc) return std::nullopt;
    if (doc->Type != JsonValue::Kind::Object) {
        error = "not a JSON object";
        return std::nullopt;
    }
    WatchEvent event;
    const JsonValue* kind = doc->Find("kind");
    if (!kind || kind->Type != JsonValue::Kind::String || kind->Text.empty()) {
        error = "no \"kind\"";
        return std::nullopt;
    }
    event.Kind = kind->Text;
    // The double is truncated toward zero, so 3.9 becomes id 3. A missing id leaves 0, which
    // ReadWatchEvents never merges with another line.
    if (const auto id = NumberOf(doc->Find("id"))) event.Id = static_cast<int>(*id);
    if (!ReadTime(doc->Find("start"), event.Start, error, "\"start\"")) return std::nullopt;
    const JsonValue* end = doc->Find("end");
    if (end && end->Type != JsonValue::Kind::Null) {
        SolutionTime endTime;
        if (!ReadTime(end, endTime, error, "\"end\"")) return std::nullopt;
        event.End = endTime;
    }
    if (const auto wall = NumberOf(doc->Find("start_wall"))) event.StartWallS = *wall;
    event.EndWallS = NumberOf(doc->Find("end_wall"));
    // A missing severity keeps the default Warning; any name outside the three fails the whole
    // line.
    if (const JsonValue* severity = doc->Find("severity")) {
        const std::string& name = severity->Text;
        if (name == "info")
            event.Severity = WatchSeverity::Info;
        else if (name == "severe")
            event.Severity = WatchSeverity::Severe;
        else if (name == "warning")
            event.Severity = WatchSeverity::Warning;
        else {
            error = "\"severity\" is none of info, warning, severe";
            return std::nullopt;
        }
    }
    if (const auto band = NumberOf(doc->Find("band"))) event.Band = static_cast<int>(*band);
    if (const JsonValue* satellites = doc->Find("satellites"))
        for (const JsonValue& s : satellites->Items)
            if (s.Type == JsonValue::Kind::String) event.Satellites.push_back(s.Text);
    // Every number member outside kFixedMembers becomes a figure, in the order Members holds them.
    for (const auto& [name, value] : doc->Members) {
        if (value.Type != JsonValue::Kind::Number) continue;
        if (std::find(std::begin(kFixedMembers), std::end(kFixedMembers), name) !=
            std::end(kFixedMembers))
            continue;
        event.Figures.emplace_back(name, value.Number);
    }
    return event;
}

// Line numbers count blank lines too, so FirstError points at the line an editor shows.
WatchEventsRead ReadWatchEvents(std::string_view text) {
    WatchEventsRead read;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A final line without '\n' is still read, and text ending in '\n' yields no extra empty
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Removes one '\r' so that CRLF files parse the same as LF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        std::string error;
        std::optional<WatchEvent> event = ParseWatchEventJson(line, error);
        if (!event) {
            if (read.BadLines++ == 0)
                read.FirstError = "line " + std::to_string(lineNumber) + ": " + error;
            continue;
        }
        // The closing line of an event already read replaces its opening line.
        const auto same = std::find_if(read.Events.begin(), read.Events.end(),
                                       [&](const WatchEvent& e) { return e.Id == event->Id; });
        // The replacement keeps the slot of the opening line, which preserves first-appearance
        // order. Lines with id 0 are never merged, so each becomes its own event.
        if (event->Id != 0 && same != read.Events.end())
            *same = std::move(*event);
        else
            read.Events.push_back(std::move(*event));
    }
    return read;
}

} // namespace veltrano
