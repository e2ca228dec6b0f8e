// The six protocol switch commands byte by byte, the pairs that send nothing, and the
// per-protocol table.
#include "core/app/protocol_switch.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrano {
namespace {

// Appends a zero byte after the characters, so the text commands are expected to carry a
// terminating zero.
Bytes Text(std::string text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0x00);
    return bytes;
}

// Pins the command for each ordered pair of the three protocols, with the CRC trailer asked for.
TEST(ProtocolSwitchTest, SixSwitchCommands) {
    const struct {
        const char* Legend;
        int From;
        int To;
        Bytes Expected;
    } kCases[] = {
        {"NMEA to BINR", kProtocolNmea, kProtocolBinr, Text("$PORZA,0,0,3*49\r\n")},
        {"NMEA to BINR2", kProtocolNmea, kProtocolBinr2, Text("$PORZA,0,0,4*4E\r\n")},
        {"BINR to NMEA",
         kProtocolBinr,
         kProtocolNmea,
         {0x10, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {"BINR to BINR2",
         kProtocolBinr,
         kProtocolBinr2,
         {0x10, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}},
        {"BINR2 to NMEA", kProtocolBinr2, kProtocolNmea,
         *BuildBinr2Frame(Bytes{0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00})},
        {"BINR2 to BINR", kProtocolBinr2, kProtocolBinr,
         *BuildBinr2Frame(Bytes{0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // The third argument asks for the CRC trailer; the case after the loop passes false.
        const auto command = ProtocolSwitchCommand(c.From, c.To, true);
        ASSERT_TRUE(command);
        // Only the commands sent from BINR are checked by prefix, because their CRC trailer is not
        // written out in the table.
        if (c.From == kProtocolBinr) {
            // Message 0B with its body; the CRC trailer and DLE ETX of BINR framing follow.
            ASSERT_GE(command->size(), c.Expected.size());
            EXPECT_EQ(Bytes(command->begin(), command->begin() + 8), c.Expected);
        } else {
            // NMEA and BINR2 sources must match completely; the BINR2 cases take their expected
            // bytes from the frame builder and not from literals.
            EXPECT_EQ(*command, c.Expected);
        }
    }
    // Without CRC the BINR command is the bare DLE-framed message.
    EXPECT_EQ(*ProtocolSwitchCommand(kProtocolBinr, kProtocolNmea, false),
              (Bytes{0x10, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x10, 0x03}));
}

// The hex digits after the star in the two texts must equal the computed checksums.
TEST(ProtocolSwitchTest, PorzaTextsCarryTheirOwnValidChecksums) {
    EXPECT_EQ(NmeaChecksum("$PORZA,0,0,3"), 0x49);
    EXPECT_EQ(NmeaChecksum("$PORZA,0,0,4"), 0x4E);
    // Seventeen characters of text plus the zero byte from the helper give the 18 bytes.
    EXPECT_EQ(ProtocolSwitchCommand(kProtocolNmea, kProtocolBinr, true)->size(), 18u);
}

// Same source and target, or an index outside the known protocols on either side, gives an empty
// result and not an empty command.
TEST(ProtocolSwitchTest, SameOrUnknownProtocolSendsNothing) {
    const std::pair<int, int> kPairs[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 1}, {0, -1}, {1, 3}};
    for (const auto& [from, to] : kPairs)
        EXPECT_FALSE(ProtocolSwitchCommand(from, to, true)) << from << " -> " << to;
}

// Pins every field of the per-protocol table; the text fields are compared with STREQ, so their
// trailing blanks count.
TEST(ProtocolSwitchTest, PerProtocolTable) {
    const ProtocolLooks nmea = *LooksOf(kProtocolNmea);
    const ProtocolLooks binr = *LooksOf(kProtocolBinr);
    const ProtocolLooks binr2 = *LooksOf(kProtocolBinr2);
    EXPECT_STREQ(nmea.DefaultFileName, "rgfile.nme");
    EXPECT_STREQ(binr.DefaultFileName, "rgfile.dat");
    EXPECT_STREQ(binr2.DefaultFileName, "rgfile.b2");
    EXPECT_EQ(nmea.SynchroIntervalMs, 1000);
    EXPECT_EQ(binr.SynchroIntervalMs, 500);
    EXPECT_EQ(binr2.SynchroIntervalMs, 500);
    EXPECT_TRUE(nmea.NmeaPopupMenu && !binr.NmeaPopupMenu && !binr2.NmeaPopupMenu);
    EXPECT_TRUE(!nmea.RawDataEnabled && binr.RawDataEnabled && binr2.RawDataEnabled);
    EXPECT_TRUE(nmea.SatellitesInfoShown && !binr.SatellitesInfoShown);
    EXPECT_STREQ(nmea.BeginSendText, "NMEA Send    $");
    EXPECT_STREQ(binr.BeginSendText, "BINR Send    10");
    EXPECT_STREQ(binr2.BeginSendText, "BINR2 Send  ");
    EXPECT_STREQ(nmea.EndSendText, "*XX");
    EXPECT_STREQ(binr.EndSendText, "1003");
    EXPECT_STREQ(binr2.EndSendText, "");
    EXPECT_TRUE(nmea.SendEnabled && binr.SendEnabled && !binr2.SendEnabled);
    EXPECT_TRUE(!nmea.OddParity && binr.OddParity && !binr2.OddParity);
    // Indices outside the table give an empty result, so callers must check before dereferencing.
    EXPECT_FALSE(LooksOf(-1));
    EXPECT_FALSE(LooksOf(4));
    // RTCM 3 is recorded under its own name and offers nothing to send.
    EXPECT_STREQ(LooksOf(kProtocolRtcm3)->DefaultFileName, "rgfile.rtcm3");
    EXPECT_FALSE(LooksOf(kProtocolRtcm3)->SendEnabled);
}

// With both flags set, the command equals the BINR frame builder's output for message 0C with a
// one-byte body.
TEST(ProtocolSwitchTest, DebugDataCommandIsMessage0C) {
    EXPECT_EQ(DebugDataCommand(true, true), *BuildBinrFrame(0x0C, Bytes{0x01}));
    // With both flags cleared, the frame is pinned as literal bytes, without a CRC trailer.
    EXPECT_EQ(DebugDataCommand(false, false), (Bytes{0x10, 0x0C, 0x00, 0x10, 0x03}));
}

} // namespace
} // namespace veltrano
