// What an NTRIP client shows: its state, the bytes it received, their rate and the age of the
// last data, as one line for the window and the command line alike.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/ntrip/ntrip_error_kind.h"

namespace veltrano {

// Where a client is, one phase at a time: Idle before the start and after a stop or a finished
// sourcetable, Connecting until the caster's answer head is read, Connected while its stream
// (or table) comes, Reconnecting while it waits to try again, Failed when it gave up.
enum class NtripPhase { Idle, Connecting, Connected, Reconnecting, Failed };

struct NtripClientStatus {
    NtripPhase Phase = NtripPhase::Idle;
    int RetryInS = 0; // Reconnecting: seconds until the next attempt
    uint64_t Bytes = 0;
    double RateBytesPerS = 0;
    std::optional<double> LastDataAgeS; // nothing before the first data
    uint64_t GgaSent = 0;
    // Failed, and Reconnecting after a failure: why, for the code (kind) and the user (text).
    NtripErrorKind ErrorKind = NtripErrorKind::None;
    std::string Error;
};

// "connected: 12.3 kB, 240 B/s, last data 0.4 s ago", "reconnecting in 4 s (connection
// refused)", "error: 401 Unauthorized: ...".
std::string NtripStatusText(const NtripClientStatus& status);

// "512 B", "12.3 kB", "4.56 MB".
std::string ByteCountText(uint64_t bytes);

// Bytes per second over the last few seconds of arrivals.
class ByteRateMeter {
public:
    static constexpr int64_t kWindowMs = 5000;
    void Add(int64_t nowMs, uint64_t bytes);
    double Rate(int64_t nowMs);
    void Clear() { Samples.clear(); }

private:
    void Forget(int64_t nowMs);
    std::deque<std::pair<int64_t, uint64_t>> Samples;
};

} // namespace veltrano
