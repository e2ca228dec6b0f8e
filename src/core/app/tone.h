// ToneSamples: the square-wave tone of the sound signal as 16-bit mono samples at 8000 Hz.
#pragma once

#include <cstdint>
#include <vector>

namespace veltrano {

inline constexpr int kToneSampleRate = 8000;    // samples per second
inline constexpr int kToneMaxDurationMs = 1000; // longer tones are not played

// The samples of a tone of `frequencyHz` lasting `durationMs`: durationMs × 8 samples of full
// amplitude, −32767 for the first half period of 4000 / frequencyHz samples (integer division),
// +32767 for the next, and so on. Empty (nothing to play) when the duration is not within
// 1 ... 1000 ms or the frequency is not positive. Above 4000 Hz the half period is one sample,
// the highest tone the rate can carry. Each call returns a buffer of its own, so a new tone
// never overwrites one still playing.
std::vector<int16_t> ToneSamples(int frequencyHz, int durationMs);

} // namespace veltrano
