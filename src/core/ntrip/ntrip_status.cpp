// NTRIP client status texts and the byte rate.
#include "core/ntrip/ntrip_status.h"

#include <cstdio>

namespace veltrano {

// Uses decimal steps: 999 stays "999 B", and 12345 gives "12.3 kB".
std::string ByteCountText(uint64_t bytes) {
    char text[32];
    if (bytes < 1000)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string NtripStatusText(const NtripClientStatus& s) {
    switch (s.Phase) {
    case NtripPhase::Idle:
        return "off";
    case NtripPhase::Connecting:
        return "connecting";
    case NtripPhase::Reconnecting: {
        std::string text = "reconnecting in " + std::to_string(s.RetryInS) + " s";
        if (!s.Error.empty()) text += " (" + s.Error + ")";
        return text;
    }
    case NtripPhase::Failed:
        return "error: " + s.Error;
    case NtripPhase::Connected:
        break;
    }
    char rate[48];
    // The rate is rounded to whole bytes per second.
    std::snprintf(rate, sizeof rate, "%.0f B/s", s.RateBytesPerS);
    std::string text = "connected: " + ByteCountText(s.Bytes) + ", " + rate;
    if (s.LastDataAgeS) {
        char age[48];
        std::snprintf(age, sizeof age, ", last data %.1f s ago", *s.LastDataAgeS);
        text += age;
    } else {
        text += ", no data yet";
    }
    return text;
}

// Old samples are dropped first, so the deque holds only the window.
void ByteRateMeter::Add(int64_t nowMs, uint64_t bytes) {
    Forget(nowMs);
    Samples.emplace_back(nowMs, bytes);
}

// Divides by the full window even when the samples span less. For example, 1200 bytes that arrived
// in the last second give 240 B/s. Rate drops old samples, so it is not const.
double ByteRateMeter::Rate(int64_t nowMs) {
    Forget(nowMs);
    uint64_t total = 0;
    for (const auto& sample : Samples)
        total += sample.second;
    return static_cast<double>(total) * 1000.0 / static_cast<double>(kWindowMs);
}

void ByteRateMeter::Forget(int64_t nowMs) {
    // Drops samples exactly kWindowMs old or older. At now = 10000, a sample at 5000 goes and one
    // at 5001 stays.
    while (!Samples.empty() && Samples.front().first <= nowMs - kWindowMs)
        Samples.pop_front();
}

} // namespace veltrano
