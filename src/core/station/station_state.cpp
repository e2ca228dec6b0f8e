// The station page's state as JSON: texts from the receiver, file names and log lines come from
// outside, so every string is escaped and made valid UTF-8 before a browser parses it.
#include "core/station/station_state.h"

#include "core/review/markup_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace veltrano {
namespace {

// The shortest digits that read back to the same double; JSON has no NaN or infinity.
void AppendNumber(std::string& out, double value) {
    // A NaN or an infinite value becomes null, just as an unknown optional does.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The buffer is longer than any shortest-form double. to_chars writes no terminator, so append
    // takes the range up to ptr.
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

template <typename T> void AppendInteger(std::string& out, T value) {
    // 24 characters hold any 64-bit integer, which needs at most 20 characters including a minus
    // sign.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Members of one object, commas placed by the writer.
class Object {
public:
    // The constructor writes the opening brace and the destructor the closing one, so an object
    // ends exactly when its scope ends, and a nested object closes before its parent writes again.
    explicit Object(std::string& out) : Out(out) { Out += '{'; }
    ~Object() { Out += '}'; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Writes a comma before every key except the first, then the quoted key and a colon. It
    // returns the output so the caller can append the value right after, and that value must be
    // exactly one JSON value.
    std::string& Key(std::string_view key) {
        if (!First) Out += ',';
        First = false;
        AppendJsonString(Out, key);
        Out += ':';
        return Out;
    }
    void Text(std::string_view key, std::string_view value) { AppendJsonString(Key(key), value); }
    void Number(std::string_view key, double value) { AppendNumber(Key(key), value); }
    // An empty optional still writes its key with null, so the page sees every field.
    void Number(std::string_view key, const std::optional<double>& value) {
        if (value)
            AppendNumber(Key(key), *value);
        else
            Key(key) += "null";
    }
    void Integer(std::string_view key, int64_t value) { AppendInteger(Key(key), value); }
    void Unsigned(std::string_view key, uint64_t value) { AppendInteger(Key(key), value); }
    void Bool(std::string_view key, bool value) { Key(key) += value ? "true" : "false"; }

private:
    std::string& Out;
    bool First = true;
};

// "[a,b,...]" with each element written by `write`.
template <typename List, typename Write>
void AppendArray(std::string& out, const List& list, Write write) {
    out += '[';
    bool first = true;
    for (const auto& item : list) {
        if (!first) out += ',';
        first = false;
        write(item);
    }
    out += ']';
}

void AppendFigures(Object& o, const StationSnapshot& s) {
    o.Text("name", s.Name);
    o.Bool("connected", s.ReceiverConnected);
    o.Integer("solutionType", s.SolutionType);
    o.Text("solution", s.SolutionText);
    int used = 0, inView = 0;
    // systems is the whole output string; each Object below writes straight into it, and each
    // inner object's brace closes at the end of its loop pass.
    std::string& systems = o.Key("systems");
    systems += '[';
    for (int i = 0; i < kStationSystemCount; ++i) {
        // The commas are placed here because these objects are array elements, not keys of an
        // Object.
        if (i > 0) systems += ',';
        Object system(systems);
        system.Text("system", StationSystemLabel(i));
        system.Integer("used", s.Systems[i].Used);
        system.Integer("inView", s.Systems[i].InView);
        // Totals over all systems: GPS used 7 and Galileo used 5, with the rest 0, give used 12.
        used += s.Systems[i].Used;
        inView += s.Systems[i].InView;
    }
    systems += ']';
    o.Integer("used", used);
    o.Integer("inView", inView);
    o.Number("hdop", s.Hdop);
    o.Number("vdop", s.Vdop);
    o.Number("rms2d", s.Rms2D);
    o.Number("rmsHeight", s.RmsHeight);
    o.Number("rmsSpeed", s.RmsSpeed);
    o.Number("meanSnr", s.MeanSnr);
    o.Number("solutionAge", s.SolutionAge);
    o.Unsigned("bytes", s.BytesReceived);
    o.Unsigned("errors", s.Errors);
    o.Unsigned("recordFileBytes", s.RecordFileBytes);
    o.Unsigned("rotations", s.Rotations);
    // DiskFreeBytes is an integer optional, which Number does not accept, so its null is written
    // here.
    if (s.DiskFreeBytes)
        o.Unsigned("diskFree", *s.DiskFreeBytes);
    else
        o.Key("diskFree") += "null";
    o.Integer("clients", s.SharingClients);
    o.Unsigned("ntripBytes", s.NtripBytesReceived);
    o.Number("correctionsAge", s.CorrectionsAge);
    o.Integer("activeEvents", s.ActiveEvents);
}

} // namespace

std::string StationStateJson(const StationPageState& state) {
    std::string out;
    // The reservation only saves regrowth; longer output still works.
    out.reserve(4096 + 64 * state.Heights.size() + 96 * state.Log.size());
    {
        // The enclosing braces end o's scope before the return, so its destructor has written the
        // final '}' into out by then.
        Object o(out);
        AppendFigures(o, state.Figures);
        o.Text("device", state.Device);
        o.Text("link", state.Link);
        o.Text("protocol", state.Protocol);
        o.Text("state", state.State);
        o.Text("time", state.Time);
        o.Text("latitude", state.Latitude);
        o.Text("longitude", state.Longitude);
        o.Text("height", state.Height);
        // o.Key returns out itself, so the lambdas write the elements into the same buffer. Each
        // statistic row becomes a two-string array, such as ["HDOP","0.9"].
        AppendArray(o.Key("statistic"), state.Statistic, [&](const auto& row) {
            out += '[';
            AppendJsonString(out, row.first);
            out += ',';
            AppendJsonString(out, row.second);
            out += ']';
        });
        AppendArray(o.Key("satellites"), state.Satellites, [&](const StationSatellite& sat) {
            // Each satellite is its own Object, closed when the lambda returns.
            Object s(out);
            s.Text("system", sat.System);
            s.Integer("number", sat.Number);
            s.Number("elevation", sat.ElevationDeg);
            s.Number("azimuth", sat.AzimuthDeg);
            s.Number("snr", sat.Snr);
            s.Bool("used", sat.Used);
        });
        // Each point is a compact [time,height] pair, and a non-finite number in it becomes null.
        AppendArray(o.Key("heights"), state.Heights, [&](const StationHeight& h) {
            out += '[';
            AppendNumber(out, h.TimeS);
            out += ',';
            AppendNumber(out, h.HeightM);
            out += ']';
        });
        AppendArray(o.Key("files"), state.Files, [&](const StationFile& f) {
            Object file(out);
            file.Text("name", f.Name);
            file.Unsigned("bytes", f.Bytes);
        });
        o.Text("recordFile", state.RecordFile);
        o.Text("ntrip", state.NtripState);
        AppendArray(o.Key("log"), state.Log,
                    [&](const std::string& line) { AppendJsonString(out, line); });
        AppendArray(o.Key("events"), state.Events,
                    [&](const std::string& line) { AppendJsonString(out, line); });
    }
    return out;
}

} // namespace veltrano
