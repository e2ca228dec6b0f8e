/*
 * Produces the station's Prometheus text: StationMetricsText passes one StationSnapshot through a
 * Writer, which appends each family's HELP and TYPE lines and then that family's samples to one
 * string. Every sample carries the station label from the snapshot's name, and the per-system,
 * solution-type and per-kind families add a second label. An optional figure that is unknown, or a
 * non-finite double, writes no family at all, while every non-optional figure is written each
 * time. Small helpers convert between system codes, StationSystem indices and labels, and all of
 * them use one table ordered like the snapshot's Systems array.
 */
#include "core/station/station_metrics.h"

#include "core/panels/satellite_entry.h"
#include "core/text/number_text.h"
#include "core/watch/watch_event.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>

namespace veltrano {
namespace {

// Indexed by StationSystem, so its order must follow the enum's; StationSystemLabel,
// StationSystemOfLabel and PerSystem all read it.
constexpr std::array<const char*, kStationSystemCount> kSystemLabels = {"gps", "glonass", "galileo",
                                                                        "beidou", "sbas"};

// Label values may hold any text; the format gives meaning to exactly these three characters.
void AppendLabelValue(std::string& out, std::string_view value) {
    // For a value a"b the text written is "a\"b", with the surrounding quotes included.
    out += '"';
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out += '"';
}

// The shortest digits that read back to the same double, whatever the user's locale.
void AppendValue(std::string& out, double value) {
    char text[64];
    // to_chars without a precision gives the shortest form that reads back to the same double, for
    // example 0.1 rather than 0.10000000000000001. It writes no terminator, so the append stops at
    // ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendValue(std::string& out, uint64_t value) {
    // 24 characters hold the 20 digits of the largest uint64_t.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendValue(std::string& out, int value) {
    AppendInt(out, value);
}

// Accumulates the whole page in Text. A family's HELP and TYPE lines must come before its samples:
// Metric and PerSystem do this themselves, and the two-label families call Family and then Sample.
// Station is held by reference, so the snapshot must outlive the Writer.
class Writer {
public:
    explicit Writer(const StationSnapshot& s) : Station(s) {}

    // For example, "# HELP veltrano_errors_total Decoding and link errors." followed by "# TYPE
    // veltrano_errors_total counter".
    void Family(const char* name, const char* type, const char* help) {
        Text += "# HELP ";
        Text += name;
        Text += ' ';
        Text += help;
        Text += "\n# TYPE ";
        Text += name;
        Text += ' ';
        Text += type;
        Text += '\n';
    }

    // One sample; `label` and `value` add a second label after the station's.
    template <typename T>
    void Sample(const char* name, T value, const char* label = nullptr,
                std::string_view labelValue = {}) {
        // Writes, for example, veltrano_satellites_used{station="base",system="gps"} 7.
        Text += name;
        Text += "{station=";
        AppendLabelValue(Text, Station.Name);
        if (label != nullptr) {
            Text += ',';
            Text += label;
            Text += '=';
            AppendLabelValue(Text, labelValue);
        }
        Text += "} ";
        AppendValue(Text, value);
        Text += '\n';
    }

    template <typename T>
    void Metric(const char* name, const char* type, const char* help, T value) {
        Family(name, type, help);
        Sample(name, value);
    }

    // Unknown values and non-finite ones (which no field here can honestly hold) are left out.
    template <typename T>
    void Optional(const char* name, const char* help, const std::optional<T>& value) {
        if (!value) return;
        // Only floating types are checked for finiteness; a known integer such as DiskFreeBytes is
        // always written.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(*value)) return;
        }
        Metric(name, "gauge", help, *value);
    }

    // field points to a member, so one routine writes either Used or InView, one sample per
    // system, each labelled from kSystemLabels.
    void PerSystem(const char* name, const char* help, int StationSystemCount::*field) {
        Family(name, "gauge", help);
        for (int i = 0; i < kStationSystemCount; ++i)
            Sample(name, Station.Systems[static_cast<size_t>(i)].*field, "system",
                   kSystemLabels[static_cast<size_t>(i)]);
    }

    std::string Text;

private:
    const StationSnapshot& Station;
};

} // namespace

// Turns the satellite system codes into StationSystem indices; any other code gives nullopt.
std::optional<int> StationSystemOf(uint8_t code) {
    switch (code) {
    case kSystemGps:
        return kStationGps;
    case kSystemGlonass:
        return kStationGlonass;
    case kSystemGalileo:
        return kStationGalileo;
    case kSystemBeidou:
        return kStationBeidou;
    case kSystemSbas:
        return kStationSbas;
    default:
        return std::nullopt;
    }
}

const char* StationSystemLabel(int system) {
    // An index outside the table gives an empty label rather than a read past kSystemLabels.
    return system >= 0 && system < kStationSystemCount ? kSystemLabels[static_cast<size_t>(system)]
                                                       : "";
}

std::optional<int> StationSystemOfLabel(std::string_view label) {
    // The match is exact and case-sensitive, so "GPS" gives nullopt.
    for (int system = 0; system < kStationSystemCount; ++system)
        if (label == kSystemLabels[static_cast<size_t>(system)]) return system;
    return std::nullopt;
}

std::string StationMetricsText(const StationSnapshot& s) {
    Writer w(s);
    // The bool is written through the int AppendValue as 1 or 0.
    w.Metric("veltrano_receiver_connected", "gauge",
             "Whether the receiver link is open (1) or not (0).", s.ReceiverConnected ? 1 : 0);
    w.Metric("veltrano_solution_type", "gauge",
             "Type code of the last solution (0 none, 1 autonomous, 2 differential, 4 RTK fixed, "
             "5 RTK float, 6 estimated).",
             s.SolutionType);
    // This family's value is always 1, and the solution's text is carried in the type label, for
    // example {station="base",type="RTK fixed"} 1.
    w.Family("veltrano_solution_info", "gauge", "Type of the last solution, as text.");
    w.Sample("veltrano_solution_info", 1, "type", s.SolutionText);
    w.PerSystem("veltrano_satellites_used", "Satellites used in the solution, per system.",
                &StationSystemCount::Used);
    w.PerSystem("veltrano_satellites_in_view", "Satellites in view, per system.",
                &StationSystemCount::InView);
    w.Optional("veltrano_solution_hdop", "Horizontal dilution of precision.", s.Hdop);
    w.Optional("veltrano_solution_vdop", "Vertical dilution of precision.", s.Vdop);
    w.Optional("veltrano_statistic_rms_2d_meters", "Horizontal RMS of the position statistic.",
               s.Rms2D);
    w.Optional("veltrano_statistic_rms_height_meters", "Height RMS of the position statistic.",
               s.RmsHeight);
    w.Optional("veltrano_statistic_rms_speed_meters_per_second",
               "Horizontal speed RMS of the position statistic.", s.RmsSpeed);
    w.Optional("veltrano_snr_mean_dbhz",
               "Mean signal to noise ratio of the tracked signals, dB-Hz.", s.MeanSnr);
    w.Optional("veltrano_solution_age_seconds", "Time since the last solution.", s.SolutionAge);
    w.Metric("veltrano_received_bytes_total", "counter", "Bytes received from the receiver.",
             s.BytesReceived);
    w.Metric("veltrano_errors_total", "counter", "Decoding and link errors.", s.Errors);
    w.Metric("veltrano_record_file_bytes", "gauge", "Size of the current record file.",
             s.RecordFileBytes);
    w.Metric("veltrano_record_rotations_total", "counter", "Record files closed and begun anew.",
             s.Rotations);
    w.Optional("veltrano_disk_free_bytes", "Free space on the record folder's disk.",
               s.DiskFreeBytes);
    w.Metric("veltrano_sharing_clients", "gauge", "Clients reading the shared stream.",
             s.SharingClients);
    w.Metric("veltrano_ntrip_received_bytes_total", "counter",
             "Correction bytes received from the NTRIP caster.", s.NtripBytesReceived);
    w.Optional("veltrano_ntrip_corrections_age_seconds", "Time since the last NTRIP corrections.",
               s.CorrectionsAge);
    // Every kind from the start, at 0 until it happens, so that increase() sees the first one.
    w.Family("veltrano_events_total", "counter",
             "Interference and integrity events begun, by kind.");
    // A copy, so missing kinds are filled in without changing the snapshot; try_emplace leaves any
    // count already present as it is. Samples come out in the map's sorted order of kinds,
    // including any kind that is not in kWatchKinds.
    std::map<std::string, uint64_t> events(s.EventsByKind);
    for (const std::string_view kind : kWatchKinds)
        events.try_emplace(std::string(kind), 0);
    for (const auto& [kind, count] : events)
        w.Sample("veltrano_events_total", count, "kind", kind);
    w.Metric("veltrano_events_active", "gauge", "Interference and integrity events open now.",
             s.ActiveEvents);
    // Moving out of the local Writer hands over its string without a copy.
    return std::move(w.Text);
}

} // namespace veltrano
