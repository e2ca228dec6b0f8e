// PlayPace: the schedule of normal-pace playback. Each navigation solution is due one
// receiver interval after the previous one on a steady clock, so the time spent decoding and
// painting is part of the interval instead of being added to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace veltrano {

class PlayPace {
public:
    using Clock = std::chrono::steady_clock;
    // Longest interval kept between two solutions, as the decoders measure at most this.
    static constexpr int32_t kMaxIntervalMs = 1000;
    // Behind the schedule by more than this (a busy machine, a modal window), the schedule
    // starts again from now instead of racing to catch up.
    static constexpr std::chrono::milliseconds kMaxLag{1000};

    // The next solution starts a new schedule (start, resume, back from fast play).
    void Restart(Clock::time_point now) { Due = now; }

    // After a solution with the receiver's interval (ms, capped at kMaxIntervalMs; none when
    // not positive): how long to wait from `now` until the next solution is due.
    Clock::duration Next(int32_t intervalMs, Clock::time_point now);

private:
    std::optional<Clock::time_point> Due;
};

} // namespace veltrano
