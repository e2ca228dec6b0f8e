// BINR framing (stuffing, optional CRC trailer, limits) and the message store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/protocols/binr_decoder.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/crc16.h"
#include "core/protocols/little_endian.h"
#include "support/feed.h"
#include "support/legend_name.h"

namespace veltrano {
namespace {

using test::Concat;
using test::FeedAll;
using test::Result;

// Builds one complete frame into a fresh buffer through AppendBinrFrame; withCrc picks whether the
// CRC trailer is written before the closing DLE ETX.
Bytes Frame(uint8_t id, const Bytes& body, bool withCrc = true) {
    Bytes out;
    AppendBinrFrame(out, id, body, withCrc);
    return out;
}

// Every field but the time of week and the week is fixed, so tests that vary only the time compare
// messages that differ only there; these values are also what DecodesEveryPvtField reads back.
BinrPvt PvtAt(double timeOfWeekMs, int16_t week = 1000) {
    BinrPvt p;
    p.Latitude = 0.9;
    p.Longitude = 0.6;
    p.Height = 150.25;
    p.RmsError = 1.5f;
    p.TimeOfWeek = timeOfWeekMs;
    p.Week = week;
    p.VelNorth = 1.0;
    p.VelEast = -2.0;
    p.VelUp = 0.5;
    p.Status = 0x09;
    return p;
}

// Shared DOP body of a length the store accepts, since every framing case built on it returns
// kBinrDopMessage; byte 0 carries GpsUsed, as StuffedBodyByteIsStoredOnce shows.
const Bytes kDopBody = EncodeBinrDop({7, 5, 1.25f, 2.5f});

// One framing case: Stream is fed whole to a fresh decoder, and Expected lists each result as the
// stream offset just past the byte that produced it, with its code (a message ID, or -1 for a
// failed frame).
struct FramingCase {
    const char* Legend;
    Bytes Stream;
    std::vector<Result> Expected;
};

std::vector<FramingCase> FramingCases() {
    const Bytes plain = Frame(kBinrDopMessage, kDopBody, false);
    const Bytes checked = Frame(kBinrDopMessage, kDopBody, true);
    Bytes badCrc = checked;
    // The last two bytes are the closing DLE ETX, so size - 3 lands on the CRC's second byte, and
    // flipping one bit there makes the check fail on that byte.
    badCrc[badCrc.size() - 3] ^= 0x01; // CRC high byte
    // Offsets worked through: the garbage case adds 7 leading bytes, so its one result sits at 7 +
    // plain.size(); the bad CRC reports -1 at size - 2, right after the wrong byte, and the DLE
    // ETX after it yields nothing; in the lone-DLE case the DLE before 0x02 is dropped and the
    // frame still closes at offset 7 with ID 0x42.
    return {
        {"frame without trailer", plain, {{plain.size(), kBinrDopMessage}}},
        {"frame with trailer", checked, {{checked.size(), kBinrDopMessage}}},
        {"leading garbage and stray DLE ETX / DLE FF",
         Concat({{0x00, 0x03, 0x10, 0x03, 0x10, 0xFF, 0x55}, plain}),
         {{7 + plain.size(), kBinrDopMessage}}},
        {"back-to-back frames",
         Concat({plain, checked}),
         {{plain.size(), kBinrDopMessage}, {plain.size() + checked.size(), kBinrDopMessage}}},
        {"wrong CRC fails at its second byte, the end is then ignored",
         badCrc,
         {{badCrc.size() - 2, -1}}},
        {"a lone DLE inside a frame is dropped",
         Concat({{0x10, 0x42, 0x01, 0x10, 0x02, 0x10, 0x03}}),
         {{7, 0x42}}},
        {"unknown ID is returned", Frame(0x55, {1, 2, 3}), {{Frame(0x55, {1, 2, 3}).size(), 0x55}}},
    };
}

class BinrFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(BinrFramingTest, Results) {
    BinrDecoder decoder;
    // A new decoder per case, so no partial frame from another case carries over.
    EXPECT_EQ(FeedAll(decoder, GetParam().Stream), GetParam().Expected);
}

// Test names come from the legends through LegendName, so a failing case is reported by its
// legend.
INSTANTIATE_TEST_SUITE_P(Cases, BinrFramingTest, ::testing::ValuesIn(FramingCases()),
                         [](const auto& info) { return test::LegendName(info.param.Legend); });

// The encoder doubles the 0x10 body byte on the wire; the decoder must keep one copy, so GpsUsed
// reads 16 and Hdop, further on, is not shifted by an extra byte.
TEST(BinrDecoderTest, StuffedBodyByteIsStoredOnce) {
    Bytes body = kDopBody;
    body[0] = 0x10; // GpsUsed 16
    const Bytes stream = Frame(kBinrDopMessage, body, true);
    BinrDecoder decoder;
    EXPECT_EQ(FeedAll(decoder, stream), (std::vector<Result>{{stream.size(), kBinrDopMessage}}));
    EXPECT_EQ(decoder.Dop().GpsUsed, 16);
    EXPECT_EQ(decoder.Dop().Hdop, 1.25f);
}

// Passes only if the decoder takes the two CRC bytes after DLE 0xFF as they are, so that a raw
// 0x10 there is neither the start of a stuffed pair nor a closing DLE ETX.
TEST(BinrDecoderTest, TrailerBytesEqualToDleAreNotUnstuffed) {
    // Find a body whose CRC has a 0x10 byte, so the trailer carries a raw DLE.
    Bytes body = kDopBody;
    // Tries each value of body byte 9 and stops at the first whose CRC over ID plus body has a
    // 0x10 byte; 0x10 itself is skipped so the body needs no stuffing and only the trailer holds a
    // DLE.
    for (int v = 0; v < 256; ++v) {
        body[9] = static_cast<uint8_t>(v);
        if (v == 0x10) continue;
        // The CRC covers the message ID followed by the body bytes, the same span the frame
        // builder test checks.
        Bytes covered = {kBinrDopMessage};
        covered.insert(covered.end(), body.begin(), body.end());
        const uint16_t crc = Crc16(covered.data(), covered.size());
        if ((crc & 0xFF) == 0x10 || (crc >> 8) == 0x10) break;
    }
    const Bytes stream = Frame(kBinrDopMessage, body, true);
    BinrDecoder decoder;
    EXPECT_EQ(FeedAll(decoder, stream), (std::vector<Result>{{stream.size(), kBinrDopMessage}}));
}

// The limit counts ID plus body: 8191 bytes still decode and the 8192nd overflows. These frames
// are built by hand with no trailer, and their zero bytes need no stuffing.
TEST(BinrDecoderTest, FrameOf8192BytesOverflows) {
    Bytes longest = {0x10, 0x42};
    longest.insert(longest.end(), 8190, 0x00); // ID + 8190 = 8191 bytes: fits
    longest.insert(longest.end(), {0x10, 0x03});
    BinrDecoder decoder;
    // The same decoder is reused for the second stream, which also shows that a completed frame
    // leaves nothing behind.
    EXPECT_EQ(FeedAll(decoder, longest), (std::vector<Result>{{longest.size(), 0x42}}));

    Bytes tooLong = {0x10, 0x42};
    tooLong.insert(tooLong.end(), 8191, 0x00);
    tooLong.insert(tooLong.end(), {0x10, 0x03});
    // 8193 = DLE + ID + 8191 zeros: the -1 comes on the zero that makes ID plus body 8192 bytes,
    // and the DLE ETX after it yields no further result.
    EXPECT_EQ(FeedAll(decoder, tooLong), (std::vector<Result>{{8193, -1}}));
}

// Id and body length of one frame, and whether the message store takes it.
struct LengthCase {
    uint8_t Id;
    size_t Length;
    bool Accepted;
};

class BinrLengthTest : public ::testing::TestWithParam<LengthCase> {};

// The frame is always well formed, with a trailer and 0x01 body bytes that need no stuffing, so a
// -1 can only come from the store's length check.
TEST_P(BinrLengthTest, StoreAcceptsOnlyItsLengths) {
    const LengthCase& c = GetParam();
    BinrDecoder decoder;
    const Bytes stream = Frame(c.Id, Bytes(c.Length, 0x01), true);
    const auto results = FeedAll(decoder, stream);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Code, c.Accepted ? c.Id : -1);
}

// Fixed lengths must match exactly. PvtStatus takes 16 and 21 but not 15 or 18, and satellites
// take 0 and 14 but not 8; this fits a 16-byte head plus 5-byte entries and whole 7-byte items,
// the entry sizes that ListsKeepAtMost64Entries appends.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BinrLengthTest,
    ::testing::Values(
        LengthCase{kBinrPvtMessage, 69, true}, LengthCase{kBinrPvtMessage, 68, false},
        LengthCase{kBinrPvtMessage, 70, false}, LengthCase{kBinrHeadingMessage, 35, true},
        LengthCase{kBinrHeadingMessage, 34, false}, LengthCase{kBinrDopMessage, 10, true},
        LengthCase{kBinrDopMessage, 11, false}, LengthCase{kBinrVersionMessage, 76, true},
        LengthCase{kBinrVersionMessage, 75, false}, LengthCase{kBinrPvtStatusMessage, 16, true},
        LengthCase{kBinrPvtStatusMessage, 21, true}, LengthCase{kBinrPvtStatusMessage, 15, false},
        LengthCase{kBinrPvtStatusMessage, 18, false}, LengthCase{kBinrSatellitesMessage, 0, true},
        LengthCase{kBinrSatellitesMessage, 14, true}, LengthCase{kBinrSatellitesMessage, 8, false}),
    [](const auto& info) {
        // %02X gives the ID as two hex digits, and the longest name, about 26 characters, is well
        // under 40; snprintf cuts rather than overruns in any case.
        char name[40];
        std::snprintf(name, sizeof name, "Message%02X_%zuBytes_%s", info.param.Id,
                      info.param.Length, info.param.Accepted ? "Accepted" : "Refused");
        return std::string(name);
    });

// A PVT body one byte short is refused with -1, and the earlier PVT, at time 5000, must stay in
// the store rather than be partly overwritten.
TEST(BinrDecoderTest, RejectedLengthLeavesStoredMessage) {
    BinrDecoder decoder;
    FeedAll(decoder, Frame(kBinrPvtMessage, EncodeBinrPvt(PvtAt(5000))));
    Bytes shortBody = EncodeBinrPvt(PvtAt(9000));
    shortBody.pop_back();
    EXPECT_EQ(FeedAll(decoder, Frame(kBinrPvtMessage, shortBody)).back().Code, -1);
    EXPECT_EQ(decoder.Pvt().TimeOfWeek, 5000);
}

// Round-trips every PVT field exactly; the time 123456789.25 has a fractional part the 80-bit
// decoding must keep, and week -3 checks that the week is read signed.
TEST(BinrDecoderTest, DecodesEveryPvtField) {
    BinrDecoder decoder;
    const BinrPvt sent = PvtAt(123456789.25, -3);
    FeedAll(decoder, Frame(kBinrPvtMessage, EncodeBinrPvt(sent)));
    const BinrPvt& got = decoder.Pvt();
    EXPECT_EQ(got.Latitude, sent.Latitude);
    EXPECT_EQ(got.Longitude, sent.Longitude);
    EXPECT_EQ(got.Height, sent.Height);
    EXPECT_EQ(got.RmsError, sent.RmsError);
    EXPECT_EQ(got.TimeOfWeek, sent.TimeOfWeek);
    EXPECT_EQ(got.Week, -3);
    EXPECT_EQ(got.VelNorth, sent.VelNorth);
    EXPECT_EQ(got.VelEast, sent.VelEast);
    EXPECT_EQ(got.VelUp, sent.VelUp);
    EXPECT_EQ(got.Status, 0x09);
}

// The time of week is an x87 80-bit extended number; read it without the host's long double.
TEST(BinrDecoderTest, ExtendedFloatIsReadPortably) {
    // Little-endian x87 layout: bytes 0 to 7 hold the mantissa with its leading 1 explicit (0x80
    // in byte 7), and bytes 8 and 9 hold the sign bit and a 15-bit exponent biased by 0x3FFF, so
    // one is 1.0 × 2^0.
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // 0xC000 sets the sign with exponent 0x4000, bias + 1; a mantissa top byte of 0xA0 is 1.25,
    // and -1.25 × 2 = -2.5.
    const uint8_t minusTwoAndHalf[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0};
    const uint8_t zero[10] = {};
    EXPECT_EQ(le::F80(one), 1.0);
    EXPECT_EQ(le::F80(minusTwoAndHalf), -2.5);
    EXPECT_EQ(le::F80(zero), 0.0);
    // 86400000 ms = 0x5265C00 = 1.2874603271484375 * 2^26
    uint8_t day[10];
    // The writer must produce the same layout: 86400000 has 27 significant bits, so its exponent
    // is 26.
    le::PutF80(day, 86400000.0);
    EXPECT_EQ(day[9], 0x40);
    EXPECT_EQ(day[8], 0x19); // exponent 16383 + 26 = 0x4019
    EXPECT_EQ(le::F80(day), 86400000.0);
}

// The interval is the step from the previous PVT time of week, capped at 1000 ms and wrapped at
// the week: after 604799900, time 100 gives 604800000 - 604799900 + 100 = 200.
TEST(BinrDecoderTest, IntervalFollowsTimeOfWeek) {
    struct Step {
        double TimeOfWeek;
        int Interval;
    };
    const Step steps[] = {
        {5000, 1000},      // first message: the previous time is 0, capped
        {5300, 300},       // 300 ms later
        {604799900, 1000}, // a jump: capped
        {100, 200},        // across the end of the week
        {100, 0},          // repeated time
    };
    // One decoder for all steps, since each interval depends on the message before it.
    BinrDecoder decoder;
    for (const Step& s : steps) {
        FeedAll(decoder, Frame(kBinrPvtMessage, EncodeBinrPvt(PvtAt(s.TimeOfWeek))));
        EXPECT_EQ(decoder.IntervalMs(), s.Interval) << s.TimeOfWeek;
    }
}

// 345600000 ms is four days, so week 1000 plus 4 days and 5 s lands on 25 October 2018. Reset
// brings the date back to the GPS epoch, 6 January 1980, and the interval back to 1000, yet the
// stored PVT still holds week 1000.
TEST(BinrDecoderTest, ResetRestoresDateAndIntervalButKeepsStore) {
    BinrDecoder decoder;
    FeedAll(decoder, Frame(kBinrPvtMessage, EncodeBinrPvt(PvtAt(345600000.0 + 5000, 1000))));
    EXPECT_EQ(decoder.Year(), 2018);
    EXPECT_EQ(decoder.Month(), 10);
    EXPECT_EQ(decoder.Day(), 25);
    decoder.Reset();
    EXPECT_EQ(decoder.Year(), 1980);
    EXPECT_EQ(decoder.Month(), 1);
    EXPECT_EQ(decoder.Day(), 6);
    EXPECT_EQ(decoder.IntervalMs(), 1000);
    EXPECT_EQ(decoder.Pvt().Week, 1000);
}

// The date follows the time rounded to whole milliseconds: half a second before midnight is
// still the old day.
TEST(BinrDecoderTest, DateTurnsAtMidnightNotHalfASecondEarly) {
    BinrDecoder decoder;
    // 86399500 ms into the fourth day is 23:59:59.5, still day 24.
    FeedAll(decoder, Frame(kBinrPvtMessage, EncodeBinrPvt(PvtAt(3 * 86400000.0 + 86399500, 1000))));
    EXPECT_EQ(decoder.Day(), 24); // week 1000 starts on Sunday 21 October 2018
    // 86399999.6 rounds to 86400000, which is midnight, so the date turns to the 25th.
    FeedAll(decoder,
            Frame(kBinrPvtMessage, EncodeBinrPvt(PvtAt(3 * 86400000.0 + 86399999.6, 1000))));
    EXPECT_EQ(decoder.Day(), 25);
}

// Both lists get six entries past 64, and both frames are still accepted. The counts stop at 64
// and entry 63 is the 64th sent, so the entries dropped are the extras beyond 64.
TEST(BinrDecoderTest, ListsKeepAtMost64Entries) {
    BinrSatellites many;
    many.Count = 64;
    // Number, the second value, runs from 1 to 64, so entry i must read i + 1.
    for (int i = 0; i < 64; ++i)
        many.Items[i] = {1, static_cast<uint8_t>(i + 1), 10, 45, 40};
    Bytes satellites = EncodeBinrSatellites(many);
    // Six extra 7-byte satellite items beyond the 64.
    for (int i = 0; i < 6; ++i)
        satellites.insert(satellites.end(), {1, 99, 0, 5, 0, 0, 30});
    BinrPvtStatus status;
    status.Count = 64;
    for (int i = 0; i < 64; ++i)
        status.BadSatId[i] = static_cast<uint8_t>(i + 1);
    Bytes pvtStatus = EncodeBinrPvtStatus(status);
    // Six extra 5-byte bad-satellite entries beyond the 64.
    for (int i = 0; i < 6; ++i)
        pvtStatus.insert(pvtStatus.end(), {200, 1, 2, 3, 4});

    BinrDecoder decoder;
    const auto results = FeedAll(decoder, Concat({Frame(kBinrSatellitesMessage, satellites),
                                                  Frame(kBinrPvtStatusMessage, pvtStatus)}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Code, kBinrSatellitesMessage);
    EXPECT_EQ(results[1].Code, kBinrPvtStatusMessage);
    EXPECT_EQ(decoder.Satellites().Count, 64);
    EXPECT_EQ(decoder.Satellites().Items[63].Number, 64);
    EXPECT_EQ(decoder.PvtStatus().Count, 64);
    EXPECT_EQ(decoder.PvtStatus().BadSatId[63], 64);
}

// Values chosen to catch narrow or unsigned reads: elevation -5, azimuth 359 above 255, masks with
// the top bit set, and a full 32-bit BadSatValue.
TEST(BinrDecoderTest, SatellitesAndStatusFields) {
    BinrSatellites list;
    list.Count = 2;
    list.Items[0] = {2, 3, -5, 359, 44};
    list.Items[1] = {4, 124, 30, 180, 38};
    BinrPvtStatus status;
    status.PvtFlags = 0x11;
    status.SystemFlags = 0x06;
    status.MaskFlags = 0xC0;
    status.GpsUsedMask = 0x80000001u;
    status.GlonassUsedMask = 0x00F00000u;
    status.GalileoUsedMask = 0x5u;
    status.Count = 1;
    status.BadSatId[0] = 170;
    status.BadSatValue[0] = 0xDEADBEEFu;
    BinrDecoder decoder;
    FeedAll(decoder, Concat({Frame(kBinrSatellitesMessage, EncodeBinrSatellites(list)),
                             Frame(kBinrPvtStatusMessage, EncodeBinrPvtStatus(status))}));
    const BinrSatellites& got = decoder.Satellites();
    ASSERT_EQ(got.Count, 2);
    EXPECT_EQ(got.Items[0].Elevation, -5);
    EXPECT_EQ(got.Items[0].Azimuth, 359);
    EXPECT_EQ(got.Items[1].Number, 124);
    EXPECT_EQ(got.Items[1].Snr, 38);
    const BinrPvtStatus& s = decoder.PvtStatus();
    EXPECT_EQ(s.PvtFlags, 0x11);
    EXPECT_EQ(s.MaskFlags, 0xC0);
    EXPECT_EQ(s.GpsUsedMask, 0x80000001u);
    EXPECT_EQ(s.GlonassUsedMask, 0x00F00000u);
    EXPECT_EQ(s.GalileoUsedMask, 0x5u);
    EXPECT_EQ(s.BadSatValue[0], 0xDEADBEEFu);
}

// A 76-byte version body with no zero in it keeps only 75 characters, leaving room for the
// terminator; the shorter text sent next must read back alone, with no X left over from the first.
TEST(BinrDecoderTest, VersionTextIsAlwaysTerminated) {
    Bytes body(76, 'X'); // no terminator anywhere
    BinrDecoder decoder;
    FeedAll(decoder, Frame(kBinrVersionMessage, body));
    EXPECT_EQ(std::string(decoder.Version().VersionText.data()), std::string(75, 'X'));
    FeedAll(decoder, Frame(kBinrVersionMessage, EncodeBinrVersion("ZRK-24 0123 build 7")));
    EXPECT_EQ(std::string(decoder.Version().VersionText.data()), "ZRK-24 0123 build 7");
}

} // namespace
} // namespace veltrano
