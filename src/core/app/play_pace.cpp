// The steady-clock schedule of normal-pace playback.
#include "core/app/play_pace.h"

#include <algorithm>

namespace veltrano {

PlayPace::Clock::duration PlayPace::Next(int32_t intervalMs, Clock::time_point now) {
    if (!Due || now - *Due > kMaxLag) Due = now;
    *Due += std::chrono::milliseconds(std::clamp<int32_t>(intervalMs, 0, kMaxIntervalMs));
    return *Due > now ? *Due - now : Clock::duration::zero();
}

} // namespace veltrano
