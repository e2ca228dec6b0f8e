// The simulator's RTCM 3 sides, in-process: a base station sends its position once a second,
// and a receiver logs each frame it is given.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/geo/ecef.h"
#include "core/rtcm/rtcm3.h"
#include "receiver_model.h"

namespace veltrano::sim {
namespace {

SimOptions BaseOptions(std::optional<std::array<double, 3>> position, uint16_t station) {
    SimOptions o;
    o.RtcmBase = true;
    o.BasePosition = position;
    o.StationId = station;
    o.RateHz = 5;
    o.Output = OutputKind::File;
    return o;
}

// The base's output over `seconds` seconds of receiver time.
Bytes RunBase(ReceiverModel& model, int seconds) {
    Bytes out = model.Greeting();
    for (int64_t i = 0; i < seconds * 1000 / model.IntervalMs(); ++i) {
        const Bytes e = model.NextEpoch();
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

TEST(SimRtcmBase, SendsItsStationOncePerSecondAndNothingElse) {
    const std::optional<std::array<double, 3>> positions[] = {
        std::array<double, 3>{-33.8688, 151.2093, 58.25}, std::nullopt};
    for (const auto& position : positions) {
        ReceiverModel model(BaseOptions(position, 77), nullptr);
        const std::array<double, 3> at = position.value_or(model.Sky().BasePosition());
        const Ecef want = EcefFromGeodetic(at[0], at[1], at[2]);

        const Bytes out = RunBase(model, 4);
        std::vector<Rtcm1005> messages;
        size_t framedBytes = 0;
        Rtcm3Scanner scanner;
        scanner.Feed(out, [&](const Rtcm3Frame& f) {
            EXPECT_TRUE(f.CrcGood);
            framedBytes += f.Length + kRtcm3HeaderSize + kRtcm3CrcSize;
            if (const auto m = DecodeRtcm1005(f.Payload)) messages.push_back(*m);
        });
        EXPECT_EQ(framedBytes, out.size()); // nothing but frames
        ASSERT_EQ(messages.size(), 4U);
        for (const Rtcm1005& m : messages) {
            EXPECT_EQ(m.StationId, 77);
            EXPECT_TRUE(m.Gps);
            EXPECT_EQ(m.X, Rtcm1005Units(want.X));
            EXPECT_EQ(m.Y, Rtcm1005Units(want.Y));
            EXPECT_EQ(m.Z, Rtcm1005Units(want.Z));
        }
    }
}

// Corrections reach the receiver in pieces of any size, mixed with its commands; each frame is
// logged with its CRC, and the commands still work.
TEST(SimRtcmReceiver, LogsEachFrameAndStillTakesCommands) {
    ReceiverModel base(BaseOptions(std::nullopt, 3), nullptr);
    Bytes stream = RunBase(base, 3);
    ASSERT_EQ(stream.size(), 3 * (kRtcm1005Size + 6));
    stream[25 + 10] ^= 0x01; // the second frame's payload
    const std::string command = "$PONAV,XX*00\r\n";
    stream.insert(stream.end(), command.begin(), command.end());

    std::vector<std::string> log;
    SimOptions o;
    o.Output = OutputKind::File;
    ReceiverModel receiver(o, [&log](const std::string& line) { log.push_back(line); });
    for (size_t at = 0; at < stream.size(); at += 7)
        receiver.Receive(stream.data() + at, std::min<size_t>(7, stream.size() - at));

    ASSERT_GE(log.size(), 4U);
    EXPECT_EQ(log[0], "rx RTCM3 1005, 19 bytes, CRC good");
    EXPECT_EQ(log[1], "rx RTCM3 1005, 19 bytes, CRC bad");
    EXPECT_EQ(log[log.size() - 2], "rx RTCM3 1005, 19 bytes, CRC good");
    EXPECT_EQ(log.back().rfind("rx NMEA \"$PONAV,XX*00\"", 0), 0U) << log.back();
}

} // namespace
} // namespace veltrano::sim
