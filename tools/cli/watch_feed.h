// What the commands that run the interference watch over a byte source share.
#pragma once

#include <chrono>
#include <string>

#include "byte_source.h"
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

} // namespace veltrano::cli
