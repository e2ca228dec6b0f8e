// Test helper: NMEA epochs written from a few chosen figures (satellites with their S/N, a
// position in metres from a fixed point, speed, fix quality, DOPs, age of corrections), fed
// through a pipeline with its panels on and the interference watch.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "core/review/solution_collector.h"
#include "core/watch/interference_watch.h"
#include "support/nmea_line.h"

namespace veltrano::test {

struct ScenarioSatellite {
    int Prn = 1;
    int Elevation = 45; // degrees
    int Azimuth = 0;    // degrees
    int Snr = 40;       // dB-Hz; 0: none (lost)
};

struct ScenarioEpoch {
    double T = 0;                 // s after 12:00:00 UTC, 2026-12-17
    double NorthM = 0, EastM = 0; // from 48 N, 11 E
    double SpeedMs = 0;
    bool Rmc = true; // without RMC the stream reports no speed
    int Quality = 1; // GGA fix quality
    double Hdop = 0.9, Vdop = 1.3;
    std::optional<double> DiffAgeS;
    std::vector<ScenarioSatellite> Satellites;
};

// Eight satellites spread over the sky, each at its own undisturbed S/N for epoch `i` (a few
// dB of change from epoch to epoch, as real ones show).
inline std::vector<ScenarioSatellite> CleanSky(int i) {
    const int elevations[] = {15, 25, 35, 45, 55, 65, 75, 30};
    const int azimuths[] = {10, 60, 110, 160, 210, 260, 310, 350};
    std::vector<ScenarioSatellite> sky;
    for (int k = 0; k < 8; ++k) {
        const int prn = 2 + 3 * k;
        const int jitter = (prn * 7 + i * 3) % 5 - 2;
        sky.push_back({prn, elevations[k], azimuths[k], 28 + elevations[k] / 4 + jitter});
    }
    return sky;
}

inline std::string ScenarioText(const ScenarioEpoch& e) {
    char buf[200];
    std::string out;
    const auto& sats = e.Satellites;
    const int n = static_cast<int>(sats.size());
    const int sentences = std::max(1, (n + 3) / 4);
    for (int s = 0; s < sentences; ++s) {
        std::string body = "GPGSV," + std::to_string(sentences) + "," + std::to_string(s + 1) +
                           "," + std::to_string(n);
        for (int k = 4 * s; k < std::min(n, 4 * s + 4); ++k) {
            const ScenarioSatellite& x = sats[static_cast<size_t>(k)];
            std::snprintf(buf, sizeof buf, ",%02d,%02d,%03d,", x.Prn, x.Elevation, x.Azimuth);
            body += buf;
            if (x.Snr > 0) body += std::to_string(x.Snr);
        }
        out += NmeaLine(body);
    }
    const double dayS = 12 * 3600 + e.T;
    const int h = static_cast<int>(dayS / 3600), m = static_cast<int>(std::fmod(dayS, 3600) / 60);
    const double sec = std::fmod(dayS, 60);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%05.2f", h, m, sec);
    const double lat = 48 + e.NorthM / 111195.0;
    const double lon = 11 + e.EastM / (111195.0 * std::cos(48 * 3.14159265358979 / 180));
    char place[64];
    std::snprintf(place, sizeof place, "%02d%09.6f,N,%03d%09.6f,E", static_cast<int>(lat),
                  (lat - static_cast<int>(lat)) * 60, static_cast<int>(lon),
                  (lon - static_cast<int>(lon)) * 60);
    const bool fix = e.Quality != 0;
    if (e.Rmc) {
        std::snprintf(buf, sizeof buf, "GPRMC,%s,%c,%s,%.2f,0.0,171226,,,%c", time, fix ? 'A' : 'V',
                      place, e.SpeedMs / 0.514444, fix ? 'A' : 'N');
        out += NmeaLine(buf);
    }
    std::string age;
    if (e.DiffAgeS) {
        std::snprintf(buf, sizeof buf, "%.1f", *e.DiffAgeS);
        age = buf;
    }
    std::snprintf(buf, sizeof buf, "GPGGA,%s,%s,%d,08,%.1f,500.0,M,47.0,M,%s,0000", time, place,
                  e.Quality, e.Hdop, age.c_str());
    out += NmeaLine(buf);
    std::snprintf(buf, sizeof buf, "GPGSA,A,3,02,05,08,11,14,17,20,23,,,,,%.1f,%.1f,%.1f",
                  e.Hdop + 0.5, e.Hdop, e.Vdop);
    out += NmeaLine(buf);
    return out;
}

// Epochs 0..count-1 of `make` through the watch; every event, closed at the end.
// The computer's clock reads `wallS(i)` during epoch i (by default it stands still, as when a
// recording is read at once).
inline std::vector<WatchEvent> RunScenario(int count, const std::function<ScenarioEpoch(int)>& make,
                                           const WatchSettings& settings = {},
                                           const std::function<double(int)>& wallS = {}) {
    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    InterferenceWatch watch(settings);
    for (int i = 0; i < count; ++i) {
        const std::string text = ScenarioText(make(i));
        pipe->Feed(kProtocolNmea,
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false,
                   [&](size_t, const PipelineStep& step) {
                       watch.Take(*pipe, kProtocolNmea, step, wallS ? wallS(i) : 0);
                       return true;
                   });
    }
    watch.Finish();
    return watch.Events();
}

// Seconds after 12:00:00 of an event's time.
inline double ScenarioSeconds(const SolutionTime& t) {
    return std::fmod(t.Seconds, 86400.0) - 12 * 3600;
}

inline std::vector<WatchEvent> EventsOfKind(const std::vector<WatchEvent>& events,
                                            std::string_view kind) {
    std::vector<WatchEvent> out;
    for (const WatchEvent& e : events)
        if (e.Kind == kind) out.push_back(e);
    return out;
}

} // namespace veltrano::test
