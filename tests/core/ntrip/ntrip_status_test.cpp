// The NTRIP client's status line and its byte rate.
#include <gtest/gtest.h>

#include "core/ntrip/ntrip_status.h"

namespace veltrano {
namespace {

TEST(NtripStatusTest, TextOfEachState) {
    NtripClientStatus s;
    EXPECT_EQ(NtripStatusText(s), "off");
    s.Phase = NtripPhase::Connecting;
    EXPECT_EQ(NtripStatusText(s), "connecting");
    s.Phase = NtripPhase::Reconnecting;
    s.RetryInS = 4;
    s.Error = "connection refused";
    EXPECT_EQ(NtripStatusText(s), "reconnecting in 4 s (connection refused)");
    s.Phase = NtripPhase::Failed;
    s.Error = "401 Unauthorized";
    EXPECT_EQ(NtripStatusText(s), "error: 401 Unauthorized");
    s.Phase = NtripPhase::Connected;
    s.Bytes = 12345;
    s.RateBytesPerS = 240.4;
    EXPECT_EQ(NtripStatusText(s), "connected: 12.3 kB, 240 B/s, no data yet");
    s.LastDataAgeS = 0.42;
    EXPECT_EQ(NtripStatusText(s), "connected: 12.3 kB, 240 B/s, last data 0.4 s ago");
    EXPECT_EQ(ByteCountText(999), "999 B");
    EXPECT_EQ(ByteCountText(4560000), "4.56 MB");
}

TEST(NtripStatusTest, RateCountsTheLastFiveSeconds) {
    ByteRateMeter meter;
    EXPECT_EQ(meter.Rate(0), 0);
    meter.Add(1000, 500);
    meter.Add(3000, 1500);
    EXPECT_DOUBLE_EQ(meter.Rate(3000), 400); // 2000 B over 5 s
    EXPECT_DOUBLE_EQ(meter.Rate(6500), 300); // the first sample has left the window
    EXPECT_DOUBLE_EQ(meter.Rate(8000), 0);
}

} // namespace
} // namespace veltrano
