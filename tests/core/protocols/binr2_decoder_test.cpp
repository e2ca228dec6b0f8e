// BINR2 framing with resynchronisation, and the message store.
#include <gtest/gtest.h>

#include <string>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/crc16.h"
#include "support/feed.h"

namespace veltrano {
namespace {

using test::Concat;
using test::FeedAll;
using test::Result;

// As the explicit-bytes case below spells out, a frame is A5 5A B5 5B, a little-endian payload
// length, the payload, and the little-endian CRC16 of the payload, so a two-byte payload gives a
// 10-byte frame.
Bytes Frame(const Bytes& payload) {
    Bytes out;
    AppendBinr2Frame(out, payload);
    return out;
}

// Message ID plus one byte: a 10-byte frame whose payload sits at bytes 6 and 7.
const Bytes kVersionRequest = Frame({kBinr2VersionMessage, 0x01});

// Expected holds pairs of the bytes consumed so far and the code returned at that point: -1 for a
// failed check, the message ID for a completed frame. Bytes that return 0 are not listed.
struct FramingCase {
    const char* Legend;
    Bytes Stream;
    std::vector<Result> Expected;
};

std::vector<FramingCase> FramingCases() {
    // The CRC over the two payload bytes, used to build the same frame by hand.
    const uint16_t crc = Crc16(kVersionRequest.data() + 6, 2);
    Bytes badCrc = kVersionRequest;
    // Flips one bit of the CRC's high byte (the last byte), so only the CRC check fails.
    badCrc[9] ^= 0x40;
    // An extra A5 placed in front of a whole frame.
    Bytes secondA5 = {0xA5};
    secondA5.insert(secondA5.end(), kVersionRequest.begin(), kVersionRequest.end());
    // Each non-A5 noise byte fails at its own position, a header fails at the first byte it cannot
    // accept (length at byte 6, ID at byte 7), and a lone A5 in noise returns nothing until the
    // byte after it fails.
    return {
        {"frame C0 01", kVersionRequest, {{10, kBinr2VersionMessage}}},
        {"explicit bytes",
         {0xA5, 0x5A, 0xB5, 0x5B, 0x02, 0x00, kBinr2VersionMessage, 0x01,
          static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)},
         {{10, kBinr2VersionMessage}}},
        {"three noise bytes, then a frame",
         Concat({{0x00, 0x11, 0xFF}, kVersionRequest}),
         {{1, -1}, {2, -1}, {3, -1}, {13, kBinr2VersionMessage}}},
        {"length high byte 0x20 fails at that byte",
         {0xA5, 0x5A, 0xB5, 0x5B, 0x00, 0x20},
         {{6, -1}}},
        {"message ID 0 fails at that byte", {0xA5, 0x5A, 0xB5, 0x5B, 0x02, 0x00, 0x00}, {{7, -1}}},
        {"bad CRC fails at the last byte, the next frame decodes",
         Concat({badCrc, kVersionRequest}),
         {{10, -1}, {20, kBinr2VersionMessage}}},
        // The second A5 fails position 1 and empties the buffer: the frame is lost and each
        // byte of it fails the first sync check in turn.
        {"A5 A5 5A B5 5B loses the frame",
         secondA5,
         {{2, -1},
          {3, -1},
          {4, -1},
          {5, -1},
          {6, -1},
          {7, -1},
          {8, -1},
          {9, -1},
          {10, -1},
          {11, -1}}},
        {"back-to-back frames",
         Concat({kVersionRequest, kVersionRequest}),
         {{10, kBinr2VersionMessage}, {20, kBinr2VersionMessage}}},
        {"a hole of zeros and an A5 in noise between frames",
         Concat({kVersionRequest, Bytes(4, 0x00), {0x13, 0xA5, 0x00}, kVersionRequest}),
         {{10, kBinr2VersionMessage},
          {11, -1},
          {12, -1},
          {13, -1},
          {14, -1},
          {15, -1},
          {17, -1},
          {27, kBinr2VersionMessage}}},
    };
}

// As a fast playback feeds: runs that cannot start a frame passed over at once, each of their
// bytes the error it would be when fed alone.
std::vector<Result> FeedSkippingNoise(Binr2Decoder& decoder, const Bytes& stream) {
    std::vector<Result> results;
    for (size_t i = 0; i < stream.size();) {
        // NoiseRun gives the count of leading bytes that cannot start a frame, 0 when the next
        // byte can. Each skipped byte is reported as an error at its own position, so the results
        // match a byte-by-byte feed.
        if (const size_t noise = decoder.NoiseRun(stream.data() + i, stream.size() - i)) {
            for (size_t k = 1; k <= noise; ++k)
                results.push_back({i + k, -1});
            i += noise;
            continue;
        }
        // i is advanced before the push, so the position counts the byte just fed.
        if (const int r = decoder.FeedByte(stream[i++])) results.push_back({i, r});
    }
    return results;
}

class Binr2FramingTest : public ::testing::TestWithParam<FramingCase> {};

// Each case runs through a fresh decoder fed one byte at a time and through another that skips
// noise; both must give the case's expected results.
TEST_P(Binr2FramingTest, Results) {
    Binr2Decoder decoder;
    EXPECT_EQ(FeedAll(decoder, GetParam().Stream), GetParam().Expected) << GetParam().Legend;
    Binr2Decoder skipping;
    EXPECT_EQ(FeedSkippingNoise(skipping, GetParam().Stream), GetParam().Expected)
        << GetParam().Legend;
}

// The legends contain spaces, so the test names use the case index instead.
INSTANTIATE_TEST_SUITE_P(Cases, Binr2FramingTest, ::testing::ValuesIn(FramingCases()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// After a failed check the bytes from the next A5 on are checked again: a frame that began
// inside a broken one is still found.
TEST(Binr2DecoderTest, ResynchronisesOnAnA5InsideAFailedFrame) {
    // A header claiming 3 payload bytes whose CRC then fails at A5; the real frame starts there.
    Bytes broken = {0xA5, 0x5A, 0xB5, 0x5B, 0x03, 0x00, kBinr2VersionMessage, 0x01, 0x02, 0x00};
    const Bytes good = kVersionRequest;
    broken.push_back(good[0]); // A5: fails the CRC of the broken frame, starts the real one
    Bytes stream = broken;
    // The rest of the good frame after its first byte, which already ends the broken frame.
    stream.insert(stream.end(), good.begin() + 1, good.end());
    Binr2Decoder decoder;
    // The broken frame fails at its last byte, the A5 in its CRC place, and the real frame
    // completes at the end of the stream.
    EXPECT_EQ(FeedAll(decoder, stream),
              (std::vector<Result>{{broken.size(), -1}, {stream.size(), kBinr2VersionMessage}}));
}

TEST(Binr2DecoderTest, UnknownIdIsReturned) {
    Binr2Decoder decoder;
    // An unknown ID still frames and is returned as the code; 12 bytes is 4 sync, 2 length, 4
    // payload and 2 CRC.
    EXPECT_EQ(FeedAll(decoder, Frame({0x77, 1, 2, 3})), (std::vector<Result>{{12, 0x77}}));
}

// Fills every PVT field with a distinct value; only the time of week changes from call to call.
Binr2Pvt SamplePvt(int32_t timeOfWeek) {
    Binr2Pvt p;
    p.TimeOfWeek = timeOfWeek;
    p.Latitude = 557512345;
    p.Longitude = -376123456;
    p.Height = 15025;
    p.GeoidSeparation = 1450;
    p.RmsLat = 12;
    p.RmsLon = 9;
    p.VelNorth = 100;
    p.VelEast = -200;
    p.VelUp = 5;
    p.Hdop = 9;
    p.Vdop = 14;
    p.Status = 0x80009;
    p.GpsUsed = 8;
    p.GlonassUsed = 6;
    p.GalileoUsed = 4;
    p.BeidouUsed = 3;
    return p;
}

TEST(Binr2DecoderTest, PvtFieldsAndInterval) {
    Binr2Decoder decoder;
    // 1000 ms before two PVT messages have been seen.
    EXPECT_EQ(decoder.IntervalMs(), 1000);
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(604799900))));
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(100))));
    // 604799900 to 100 crosses the week's 604800000 ms: 100 + 604800000 - 604799900 = 200.
    EXPECT_EQ(decoder.IntervalMs(), 200); // across the end of the week
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(350))));
    EXPECT_EQ(decoder.IntervalMs(), 250);
    decoder.Reset();
    // Reset keeps the interval, and the PVT fields checked below show that it keeps the last PVT
    // too.
    EXPECT_EQ(decoder.IntervalMs(), 250);
    const Binr2Pvt& p = decoder.Pvt();
    EXPECT_EQ(p.Latitude, 557512345);
    EXPECT_EQ(p.Longitude, -376123456);
    EXPECT_EQ(p.Height, 15025);
    EXPECT_EQ(p.GeoidSeparation, 1450);
    EXPECT_EQ(p.RmsLat, 12);
    EXPECT_EQ(p.RmsLon, 9);
    EXPECT_EQ(p.VelEast, -200);
    EXPECT_EQ(p.Hdop, 9);
    EXPECT_EQ(p.Vdop, 14);
    EXPECT_EQ(p.Status, 0x80009u);
    EXPECT_EQ(p.BeidouUsed, 3);
}

// The body is 59 bytes, then an ExtFlags byte, then the parts that ExtFlags selects: Fine (9
// bytes) with bit 0x01 and DiffAge (2 bytes) with bit 0x02.
TEST(Binr2DecoderTest, PvtExtension) {
    Binr2Pvt withAll = SamplePvt(1000);
    withAll.ExtFlags = 0x03;
    withAll.Fine = {5, -7, 30, 1, 2, 0, 3, 4, 5};
    withAll.DiffAge = 123;
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(EncodeBinr2Pvt(withAll)));
    EXPECT_EQ(decoder.Pvt().ExtFlags, 0x03);
    EXPECT_EQ(decoder.Pvt().Fine[1], -7);
    EXPECT_EQ(decoder.Pvt().DiffAge, 123);

    // 62 body bytes, ExtFlags 2: DiffAge from bytes 60-61, Fine kept.
    Binr2Pvt ageOnly = SamplePvt(2000);
    ageOnly.ExtFlags = 0x02;
    ageOnly.DiffAge = 77;
    const Bytes ageFrame = EncodeBinr2Pvt(ageOnly);
    // One ID byte plus 59 + 1 + 2 body bytes.
    ASSERT_EQ(ageFrame.size(), 1u + 62u);
    FeedAll(decoder, Frame(ageFrame));
    EXPECT_EQ(decoder.Pvt().DiffAge, 77);
    // Fine keeps the value from the previous message, because this one carries none.
    EXPECT_EQ(decoder.Pvt().Fine[1], -7);

    // Exactly 59 bytes: ExtFlags and Fine cleared, DiffAge kept.
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(3000))));
    EXPECT_EQ(decoder.Pvt().ExtFlags, 0);
    EXPECT_EQ(decoder.Pvt().Fine, (std::array<int8_t, 9>{}));
    EXPECT_EQ(decoder.Pvt().DiffAge, 77);

    // A cut extension reads zeros past the body's end, never past the buffer.
    Bytes cut = EncodeBinr2Pvt(withAll);
    // ID, body, ExtFlags and only the first 4 of Fine's 9 bytes.
    cut.resize(1 + 59 + 1 + 4);
    FeedAll(decoder, Frame(cut));
    EXPECT_EQ(decoder.Pvt().Fine[0], 5);
    EXPECT_EQ(decoder.Pvt().Fine[4], 0);
    EXPECT_EQ(decoder.Pvt().DiffAge, 0);
}

// Fields past a short body's end read as zero, and the earlier message's values are not kept.
TEST(Binr2DecoderTest, ShortBodiesReadAsZeros) {
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(5000))));
    FeedAll(decoder, Frame({kBinr2PvtMessage, 0x10, 0x27})); // TimeOfWeek 10000, the rest zero
    EXPECT_EQ(decoder.Pvt().TimeOfWeek, 10000);
    EXPECT_EQ(decoder.Pvt().Latitude, 0);
    Binr2Time t{1, 2024, 5, 17, 12, 30, 45, 250};
    FeedAll(decoder, Frame(EncodeBinr2Time(t)));
    // Only two body bytes, so Year takes 0xE8 and every later field reads zero.
    FeedAll(decoder, Frame({kBinr2TimeMessage, 0x01, 0xE8}));
    EXPECT_EQ(decoder.Time().Year, 0xE8);
    EXPECT_EQ(decoder.Time().Month, 0);
    EXPECT_EQ(decoder.Time().Millisecond, 0);
}

// Device name, major, minor and build text are cut to 6, 3, 3 and 51 characters, each ending with
// a terminator even when the payload has none.
TEST(Binr2DecoderTest, LongVersionIsCutToItsFields) {
    Bytes payload = {kBinr2VersionMessage, 0x00};
    payload.insert(payload.end(), 150, 'A'); // no terminator anywhere
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(payload));
    EXPECT_EQ(std::string(decoder.Version().DeviceName.data()), "AAAAAA");
    EXPECT_EQ(std::string(decoder.Version().VersionMajor.data()), "AAA");
    EXPECT_EQ(std::string(decoder.Version().VersionMinor.data()), "AAA");
    EXPECT_EQ(std::string(decoder.Version().BuildText.data()), std::string(51, 'A'));

    Binr2Version v;
    // snprintf writes within each array and terminates it.
    std::snprintf(v.DeviceName.data(), v.DeviceName.size(), "ZRK2");
    std::snprintf(v.VersionMajor.data(), v.VersionMajor.size(), "03");
    std::snprintf(v.VersionMinor.data(), v.VersionMinor.size(), "17");
    std::snprintf(v.BuildText.data(), v.BuildText.size(), "b512");
    // The shorter strings replace the earlier ones fully, with no 'A' left behind.
    FeedAll(decoder, Frame(EncodeBinr2Version(v)));
    EXPECT_EQ(std::string(decoder.Version().DeviceName.data()), "ZRK2");
    EXPECT_EQ(std::string(decoder.Version().BuildText.data()), "b512");
}

TEST(Binr2DecoderTest, SatMasksWithAndWithoutTime) {
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(EncodeBinr2Pvt(SamplePvt(500000))));
    Binr2SatMasks m;
    m.UsedFlags = 0x1B;
    m.BadFlags = 0x02;
    m.GlonassUsedMask = 0x11;
    m.GpsUsedMask = 0x80000003u;
    m.GpsBadMask = 0x4;
    m.GalileoUsedMask = {0x1, 0x80000000u};
    m.BeidouUsedMask = 0x7;
    // The masks are sent with a time 9999 ms before the PVT's time of week.
    FeedAll(decoder, Frame(EncodeBinr2SatMasks(m, 500000 - 9999)));
    const Binr2SatMasks& got = decoder.SatMasks();
    EXPECT_EQ(got.UsedFlags, 0x1B);
    EXPECT_EQ(got.GlonassUsedMask, 0x11u);
    EXPECT_EQ(got.GpsUsedMask, 0x80000003u);
    EXPECT_EQ(got.GpsBadMask, 0x4u);
    EXPECT_EQ(got.GalileoUsedMask[1], 0x80000000u);
    EXPECT_EQ(got.BeidouUsedMask, 0x7u);

    // Without a time; only the GPS used mask present: the others keep their values.
    Binr2SatMasks gpsOnly;
    gpsOnly.UsedFlags = 0x02;
    gpsOnly.GpsUsedMask = 0x30;
    FeedAll(decoder, Frame(EncodeBinr2SatMasks(gpsOnly, std::nullopt)));
    EXPECT_EQ(decoder.SatMasks().UsedFlags, 0x02);
    EXPECT_EQ(decoder.SatMasks().GpsUsedMask, 0x30u);
    EXPECT_EQ(decoder.SatMasks().GlonassUsedMask, 0x11u);
    EXPECT_EQ(decoder.SatMasks().BeidouUsedMask, 0x7u);
}

// Satellite records are 9 bytes each. A record with system bits 0 adds further signals to the
// satellite before it, with SNRs in tenths; the first signal's type is ORed with that satellite's
// system bits (0x08 | 0x02), while the second keeps 0x10.
TEST(Binr2DecoderTest, SatellitesWithFurtherSignals) {
    // Primary GPS 7, then a further-signals record (system bits 0), then GLONASS 3.
    Bytes payload = {kBinr2SatellitesMessage};
    payload.insert(
        payload.end(),
        {0x02, 7,    0,    0x58, 0x02, 0x10, 0x0E, 0xA4, 0x01, // el 60.0 az 360.0 snr 42.0
         0x08, 0x90, 0x01, 0x10, 0x2C, 0x01, 0x00, 0x00, 0x00,
         0x01, 3,    0,    0x2C, 0x01, 0x00, 0x00, 0x5E, 0x01});
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(payload));
    const Binr2Satellites& list = decoder.Satellites();
    // The further-signals record does not count as a satellite.
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Items[0].Number, 7);
    EXPECT_EQ(list.Items[0].Elevation, 600);
    EXPECT_EQ(list.Items[0].Azimuth, 3600);
    EXPECT_EQ(list.Items[0].Snr, 420);
    EXPECT_EQ(list.Items[0].Further[0].SignalType, 0x08 | 0x02);
    EXPECT_EQ(list.Items[0].Further[0].Snr, 400);
    EXPECT_EQ(list.Items[0].Further[1].SignalType, 0x10);
    EXPECT_EQ(list.Items[0].Further[1].Snr, 300);
    EXPECT_EQ(list.Items[1].SignalType, 1);
    EXPECT_EQ(list.Items[1].Further[0].SignalType, 0);
}

TEST(Binr2DecoderTest, SatellitesKeepAtMost64AndIgnoreOrphanSignals) {
    Bytes payload = {kBinr2SatellitesMessage};
    payload.insert(payload.end(), {0x10, 0, 0, 0, 0, 0, 0, 0, 0}); // signals before any satellite
    for (int i = 0; i < 70; ++i)
        payload.insert(payload.end(), {0x02, static_cast<uint8_t>(i + 1), 0, 0, 0, 0, 0, 0, 0});
    payload.insert(payload.end(), {0x08, 0x44, 0, 0, 0, 0, 0, 0, 0}); // after a dropped satellite
    payload.insert(payload.end(), {0x02, 0x63, 0}); // a cut last record reads zeros
    Binr2Decoder decoder;
    FeedAll(decoder, Frame(payload));
    const Binr2Satellites& list = decoder.Satellites();
    EXPECT_EQ(list.Count, 64);
    // The 64th satellite kept gets no signals: the signals record follows the 70th, which was
    // dropped, and the leading orphan record attaches to nothing.
    EXPECT_EQ(list.Items[63].Number, 64);
    EXPECT_EQ(list.Items[63].Further[0].SignalType, 0);
    EXPECT_EQ(list.Items[0].Further[0].SignalType, 0);
}

TEST(Binr2DecoderTest, ReplyCode) {
    Binr2Decoder decoder;
    // The reply ID is the code of the last Result.
    EXPECT_EQ(FeedAll(decoder, Frame({kBinr2ReplyMessage, 0x02, 0x00})).back().Code,
              kBinr2ReplyMessage);
    EXPECT_EQ(decoder.Reply().ReplyCode, 2);
    FeedAll(decoder, Frame({kBinr2ReplyMessage, 0x01, 0x00, 0x99, 0x99})); // longer body: cut
    // Only the code is read from the body; the extra 0x99 bytes are ignored.
    EXPECT_EQ(decoder.Reply().ReplyCode, 1);
}

} // namespace
} // namespace veltrano
