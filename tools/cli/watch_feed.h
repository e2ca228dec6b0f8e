// What the commands that run the interference watch over a byte source share.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"
#include "command_line.h"
#include "core/skymap/site_profile.h"
#include "core/watch/watch_settings.h"

namespace veltrano::cli {

// The computer's steady clock, seconds: the events' wall times.
inline double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The watch's settings for an input: a device or a server delivers as the receiver sends, so
// the computer's clock runs with the receiver's; standard input may be a recording.
inline WatchSettings WatchSettingsFor(const ByteSource& source, const std::string& path) {
    WatchSettings settings;
    settings.LiveClock = source.IsLive() && path != "-";
    return settings;
}

// --baseline profile.json: a site profile (skymap -o profile.json) the S/N watch starts from.
inline tools::Option BaselineOption(std::string& path) {
    return {"--baseline", 0, "PROFILE",
            "a site profile (skymap -o profile.json): the S/N-drop watch\n"
            "judges from the first second against this site's usual S/N",
            [&path](const std::string& value) {
                path = value;
                return std::string();
            }};
}

// Loads the profile at `path` (none when empty) as the settings' baseline; the exit status
// after a message naming the fault when the file cannot serve.
inline std::optional<int> LoadBaseline(const char* name, const std::string& path,
                                       WatchSettings& settings) {
    if (path.empty()) return std::nullopt;
    std::string error;
    std::optional<SkyGrid> grid = LoadSiteProfile(path, error);
    if (!grid) {
        std::fprintf(stderr,
                     "veltrano-cli %s: %s\n"
                     "give a site profile written by veltrano-cli skymap FILE -o profile.json\n",
                     name, error.c_str());
        return kExitFailure;
    }
    auto shared = std::make_shared<const SkyGrid>(std::move(*grid));
    settings.Baseline = [shared](int system, int band, double az, double el) {
        return shared->Mean(system, band, az, el);
    };
    return std::nullopt;
}

} // namespace veltrano::cli
