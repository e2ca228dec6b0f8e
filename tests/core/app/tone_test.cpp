// Tests of the sound signal's tone samples.
#include "core/app/tone.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Full-scale levels the tone switches between; they are symmetric around zero, so each low sample
// is the exact negation of a high one.
constexpr int16_t kLow = -32767;
constexpr int16_t kHigh = 32767;

// 1000 Hz for 100 ms: 800 samples in runs of four, low first.
TEST(ToneTest, WatchdogTone) {
    // 800 samples in 100 ms means 8 samples per millisecond, 8000 per second; at 1000 Hz one
    // period is 8 samples, so each half period is 4.
    const std::vector<int16_t> samples = ToneSamples(1000, 100);
    ASSERT_EQ(samples.size(), 800u);
    // Sample i lies in half period i / 4; even halves are low and odd ones high, e.g. i = 5 falls
    // in half 1 and so is high.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], (i / 4) % 2 == 0 ? kLow : kHigh) << "sample " << i;
}

// Each row fixes the length (duration times 8, or empty when invalid) and one sample; the half
// period is 8000 / frequency / 2 truncated, e.g. 440 Hz gives 9.09, so 9, never less than 1.
TEST(ToneTest, LengthsAndValues) {
    const struct {
        const char* Legend;
        int Frequency; // Hz
        int Duration;  // ms
        size_t Length;
        size_t Index;     // a sample to look at, when Length > 0
        int16_t Expected; // its value
    } kCases[] = {
        {"old solution tone, last low sample", 500, 50, 400, 7, kLow},
        {"old solution tone, first high sample", 500, 50, 400, 8, kHigh},
        {"old solution tone, last sample", 500, 50, 400, 399, kHigh},
        {"one second", 1000, 1000, 8000, 7999, kHigh},
        {"one millisecond", 1000, 1, 8, 4, kHigh},
        {"half period rounds down: 440 Hz is 9 samples", 440, 10, 80, 8, kLow},
        {"440 Hz, second half period", 440, 10, 80, 9, kHigh},
        {"3000 Hz: half period of one sample", 3000, 10, 80, 1, kHigh},
        {"4000 Hz: half period of one sample", 4000, 10, 80, 2, kLow},
        {"above 4000 Hz: still one sample", 5000, 10, 80, 3, kHigh},
        {"low tone, 1 Hz", 1, 1000, 8000, 4000, kHigh},
        {"longer than a second plays nothing", 1000, 1001, 0, 0, 0},
        {"zero duration", 1000, 0, 0, 0, 0},
        {"negative duration", 1000, -5, 0, 0, 0},
        {"zero frequency", 0, 100, 0, 0, 0},
        {"negative frequency", -1000, 100, 0, 0, 0},
    };
    // SCOPED_TRACE adds the row's legend to every failure below, since the loop alone would not
    // say which row failed.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const std::vector<int16_t> samples = ToneSamples(c.Frequency, c.Duration);
        ASSERT_EQ(samples.size(), c.Length);
        // Index and Expected are only read for non-empty tones, so the empty rows leave them at
        // zero.
        if (c.Length > 0) {
            EXPECT_EQ(samples[0], kLow);
            EXPECT_EQ(samples[c.Index], c.Expected);
        }
    }
}

} // namespace
} // namespace veltrano
