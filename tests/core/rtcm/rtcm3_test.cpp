// RTCM 3: CRC-24Q, frames, the streaming scanner and message 1005.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rtcm/rtcm3.h"

namespace veltrano {
namespace {

// Bit by bit from the generator polynomial, independent of the table the code uses.
uint32_t BitwiseCrc24q(const std::vector<uint8_t>& data) {
    uint32_t crc = 0;
    for (const uint8_t b : data) {
        for (int i = 7; i >= 0; --i) {
            crc = (crc << 1) | ((b >> i) & 1U);
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    for (int i = 0; i < 24; ++i) { // flush: multiply by x^24
        crc <<= 1;
        if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
    return crc & 0xFFFFFF;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Crc24qTest, MatchesBitwiseDivisionAndCheckValue) {
    EXPECT_EQ(Crc24q(Bytes("123456789")), 0xCDE703U);
    std::vector<uint8_t> data;
    uint32_t x = 7;
    for (int size = 0; size < 300; size += 13) {
        data.resize(static_cast<size_t>(size));
        for (uint8_t& b : data)
            b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
        EXPECT_EQ(Crc24q(data), BitwiseCrc24q(data)) << "size " << size;
        // In two pieces, carrying the running value.
        const std::span<const uint8_t> all(data);
        EXPECT_EQ(Crc24q(all.subspan(size / 3), Crc24q(all.first(size / 3))), Crc24q(data));
    }
}

// A message 1005 frame as published in the RTCM 3 documentation's worked example.
const std::vector<uint8_t> kPublished1005 = {0xD3, 0x00, 0x13, 0x3E, 0xD7, 0xD3, 0x02, 0x02, 0x98,
                                             0x0E, 0xDE, 0xEF, 0x34, 0xB4, 0xBD, 0x62, 0xAC, 0x09,
                                             0x41, 0x98, 0x6F, 0x33, 0x36, 0x0B, 0x98};

TEST(Rtcm3Test, PublishedFrameDecodesAndRebuildsByteForByte) {
    std::vector<Rtcm3Frame> frames;
    Rtcm3Scanner scanner;
    std::optional<Rtcm1005> message;
    scanner.Feed(kPublished1005, [&](const Rtcm3Frame& f) {
        frames.push_back(f);
        message = DecodeRtcm1005(f.Payload);
    });
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_TRUE(frames[0].CrcGood);
    EXPECT_EQ(frames[0].MessageType, 1005);
    EXPECT_EQ(frames[0].Length, 19);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->StationId, 2003);
    EXPECT_TRUE(message->Gps);
    EXPECT_EQ(message->X, 11141045999);
    EXPECT_EQ(message->Y, -48507297108);
    EXPECT_EQ(message->Z, 39755214643);

    std::vector<uint8_t> rebuilt;
    ASSERT_TRUE(AppendRtcm3Frame(rebuilt, EncodeRtcm1005(*message)));
    EXPECT_EQ(rebuilt, kPublished1005);
}

TEST(Rtcm3Test, Message1005RoundTripsAtFieldLimits) {
    const int64_t kMax38 = (int64_t{1} << 37) - 1;
    const Rtcm1005 cases[] = {
        {4095, 63, true, true, true, true, true, 3, kMax38, -kMax38 - 1, 0},
        {0, 0, false, false, false, false, false, 0, -1, 1, -kMax38},
        {1234, 14, true, false, true, false, true, 2, Rtcm1005Units(4027894.0123),
         Rtcm1005Units(307045.6004), Rtcm1005Units(4919474.9101)},
    };
    for (const Rtcm1005& m : cases) {
        const std::vector<uint8_t> payload = EncodeRtcm1005(m);
        EXPECT_EQ(payload.size(), kRtcm1005Size);
        EXPECT_EQ(DecodeRtcm1005(payload), m) << m.StationId;
    }
}

TEST(Rtcm3Test, DecodeRefusesOtherTypesAndShortPayloads) {
    std::vector<uint8_t> payload = EncodeRtcm1005({});
    EXPECT_FALSE(DecodeRtcm1005(std::span<const uint8_t>(payload).first(18)));
    payload[1] ^= 0x10; // type 1005 -> 1004
    EXPECT_FALSE(DecodeRtcm1005(payload));
}

TEST(Rtcm3Test, Message1006GivesTheStationToo) {
    Rtcm1005 m;
    m.StationId = 77;
    m.X = Rtcm1005Units(4177000.5);
    m.Y = Rtcm1005Units(853000.25);
    m.Z = Rtcm1005Units(4727000.75);
    std::vector<uint8_t> payload = EncodeRtcm1005(m);
    EXPECT_EQ(DecodeRtcmStation(payload), m);
    payload[1] = static_cast<uint8_t>((payload[1] & 0x0F) | 0xE0); // type 1005 -> 1006
    EXPECT_FALSE(DecodeRtcmStation(payload)) << "1006 without its antenna height";
    payload.insert(payload.end(), {0x12, 0x34});
    EXPECT_EQ(DecodeRtcmStation(payload), m);
    EXPECT_FALSE(DecodeRtcm1005(payload));
    payload[1] ^= 0x10; // 1006 -> 1007
    EXPECT_FALSE(DecodeRtcmStation(payload));
}

TEST(Rtcm3Test, FrameLengthLimit) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(AppendRtcm3Frame(out, std::vector<uint8_t>(kRtcm3MaxPayload, 0x55)));
    EXPECT_EQ(out.size(), kRtcm3MaxFrame);
    EXPECT_EQ(out[1], 0x03);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_FALSE(AppendRtcm3Frame(out, std::vector<uint8_t>(kRtcm3MaxPayload + 1)));
    EXPECT_EQ(out.size(), kRtcm3MaxFrame);
}

struct Seen {
    uint16_t Type, Length;
    bool Good;
    uint64_t Offset;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Scan(const std::vector<uint8_t>& stream, size_t piece) {
    std::vector<Seen> seen;
    Rtcm3Scanner scanner;
    const std::span<const uint8_t> all(stream);
    for (size_t at = 0; at < all.size(); at += piece) {
        scanner.Feed(all.subspan(at, std::min(piece, all.size() - at)), [&](const Rtcm3Frame& f) {
            seen.push_back({f.MessageType, f.Length, f.CrcGood, f.Offset});
        });
    }
    return seen;
}

std::vector<uint8_t> Frame(uint16_t type, size_t length) {
    std::vector<uint8_t> payload(length, 0xD3); // preamble bytes inside must not confuse
    payload[0] = static_cast<uint8_t>(type >> 4);
    payload[1] = static_cast<uint8_t>((type & 0xF) << 4);
    std::vector<uint8_t> out;
    AppendRtcm3Frame(out, payload);
    return out;
}

TEST(Rtcm3ScannerTest, FramesAmongGarbageInAnySplit) {
    std::vector<uint8_t> stream = {0x00, 0xD3, 0xFF, 0x12}; // a false preamble: reserved bits
    const size_t first = stream.size();
    const std::vector<uint8_t> a = Frame(1005, 19);
    stream.insert(stream.end(), a.begin(), a.end());
    // Garbage that makes a header with the next frame's preamble: that false frame is reported
    // with a bad CRC once its claimed length has come, and the real frame inside it is found.
    const size_t falseStart = stream.size();
    stream.insert(stream.end(), {0xD3, 0x00});
    const size_t second = stream.size();
    const std::vector<uint8_t> b = Frame(1077, 300);
    stream.insert(stream.end(), b.begin(), b.end());
    const std::vector<Seen> expected = {
        {1005, 19, true, first}, {0x012, 0xD3, false, falseStart}, {1077, 300, true, second}};
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, stream.size()})
        EXPECT_EQ(Scan(stream, piece), expected) << "pieces of " << piece;
}

// A corrupted byte: the frame is reported with a bad CRC and the next one is still found.
TEST(Rtcm3ScannerTest, CorruptedFrameIsBadThenNextIsFound) {
    std::vector<uint8_t> stream = Frame(1005, 19);
    stream[10] ^= 0x40;
    const std::vector<uint8_t> next = Frame(1230, 8);
    const size_t second = stream.size();
    stream.insert(stream.end(), next.begin(), next.end());
    for (const size_t piece : {size_t{1}, size_t{5}, stream.size()}) {
        const std::vector<Seen> seen = Scan(stream, piece);
        ASSERT_GE(seen.size(), 2U);
        EXPECT_EQ(seen.front(), (Seen{1005, 19, false, 0}));
        EXPECT_EQ(seen.back(), (Seen{1230, 8, true, second}));
    }
}

// A corrupted length byte makes the scanner wait for a longer frame; the real frames that
// follow are still found once that wait ends with a bad CRC.
TEST(Rtcm3ScannerTest, CorruptedLengthDoesNotLoseLaterFrames) {
    std::vector<uint8_t> stream = Frame(1005, 19);
    stream[2] = 0x40; // claims 64 payload bytes
    std::vector<size_t> starts;
    while (stream.size() < 200) {
        starts.push_back(stream.size());
        const std::vector<uint8_t> f = Frame(1005, 19);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    size_t good = 0;
    for (const Seen& s : Scan(stream, 3)) {
        if (!s.Good) continue;
        EXPECT_EQ(s.Offset, starts[good]);
        ++good;
    }
    EXPECT_EQ(good, starts.size());
}

} // namespace
} // namespace veltrano
