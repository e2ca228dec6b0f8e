// ToneSamples: the square-wave tone of the sound signal as 16-bit mono samples at 8000 Hz.
#include "core/app/tone.h"

#include <algorithm>

namespace veltrano {

std::vector<int16_t> ToneSamples(int frequencyHz, int durationMs) {
    if (durationMs <= 0 || durationMs > kToneMaxDurationMs || frequencyHz <= 0) return {};
    constexpr int kAmplitude = 32767;
    const int halfPeriod = std::max(1, kToneSampleRate / 2 / frequencyHz); // samples
    std::vector<int16_t> samples(static_cast<size_t>(durationMs) * kToneSampleRate / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / static_cast<size_t>(halfPeriod)) % 2 != 0 ? kAmplitude : -kAmplitude;
    return samples;
}

} // namespace veltrano
