// The control panel's button commands in the three protocols, byte for byte, with the value
// rules for the satellite systems, the filter, the rate, the solution options and the
// differential sources.
#include "core/control/control_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace veltrano {
namespace {

using Kind = ReceiverCommand::Kind;

// One button press: the fields checked depend on What, Text for NMEA, Id and Body for BINR, Body
// alone for BINR2.
struct CommandCase {
    const char* Legend;
    ControlButton Button;
    ProtocolKind Protocol;
    // Edits the default ControlValues, which the table calls the design values, before the command
    // is built.
    std::function<void(ControlValues&)> Set; // changes from the design values
    Kind What;
    std::string Text = {}; // NMEA
    uint8_t Id = 0;        // BINR
    Bytes Body = {};       // BINR body or BINR2 payload
};

// Keeps every design value unchanged.
void Design(ControlValues&) {}

// Switches the five satellite systems to exactly the given set while all other values keep their
// defaults.
ControlValues Only(bool gps, bool gln, bool sbas, bool gll, bool bds) {
    ControlValues v;
    v.Gps = gps;
    v.Gln = gln;
    v.Sbas = sbas;
    v.Gll = gll;
    v.Bds = bds;
    return v;
}

// In BINR2 each system is one bit: the design three give 0x07, BDS alone 0x10 and all five 0x1F,
// so GLL is 0x08; MaxRms 1000 is 0x03E8, sent low byte first; BINR sends the filter as a
// little-endian float, 2.5 being 0x40200000; the BINR2 rate byte appears to count 10 ms steps,
// 1000 / 25 = 40 ms giving 4 and 1 Hz giving 100.
const CommandCase kCases[] = {
    // Restart.
    {"NmeaCold", ControlButton::Restart, kProtocolNmea, Design, Kind::Nmea, "$PORST,F"},
    {"NmeaWarm", ControlButton::Restart, kProtocolNmea, [](auto& v) { v.Cold = false; },
     Kind::Nmea, "$PORST,W"},
    {"BinrCold", ControlButton::Restart, kProtocolBinr, Design, Kind::Binr, "", 0x01,
     {0x00, 0x01, 0x21, 0x01, 0x00, 0x00}},
    {"BinrWarm", ControlButton::Restart, kProtocolBinr, [](auto& v) { v.Cold = false; },
     Kind::Binr, "", 0x01, {0x00, 0x01, 0x21, 0x01, 0x00, 0x01}},
    {"Binr2Cold", ControlButton::Restart, kProtocolBinr2, Design, Kind::Binr2, "", 0, {0x06, 0x00}},
    {"Binr2Warm", ControlButton::Restart, kProtocolBinr2, [](auto& v) { v.Cold = false; },
     Kind::Binr2, "", 0, {0x06, 0x01}},
    // Satellite systems: the design choice GPS + GLN + SBAS.
    {"NmeaSystemsDesign", ControlButton::SatSystem, kProtocolNmea, Design, Kind::Nmea,
     "$PKON1,0,10,,,0000,A"},
    {"BinrSystemsDesign", ControlButton::SatSystem, kProtocolBinr, Design, Kind::Binr, "", 0x0D,
     {0x02, 0x0A}},
    {"Binr2SystemsDesign", ControlButton::SatSystem, kProtocolBinr2, Design, Kind::Binr2, "", 0,
     {0x03, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00}},
    // BDS alone: BINR counts it as GLN as well.
    {"NmeaBdsAlone", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(false, false, false, false, true); }, Kind::Nmea,
     "$PKON1,0,20,,,0000,A"},
    {"BinrBdsAlone", ControlButton::SatSystem, kProtocolBinr,
     [](auto& v) { v = Only(false, false, false, false, true); }, Kind::Binr, "", 0x0D,
     {0x02, 22}},
    {"Binr2BdsAlone", ControlButton::SatSystem, kProtocolBinr2,
     [](auto& v) { v = Only(false, false, false, false, true); }, Kind::Binr2, "", 0,
     {0x03, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00}},
    {"NmeaGpsBds", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(true, false, false, false, true); }, Kind::Nmea,
     "$PKON1,0,21,,,0000,A"},
    {"BinrGpsBds", ControlButton::SatSystem, kProtocolBinr,
     [](auto& v) { v = Only(true, false, false, false, true); }, Kind::Binr, "", 0x0D,
     {0x02, 20}},
    // The index map: GLL alone 4 -> 3, GPS + GLL 5 -> 5, GLN + GLL 6 -> 6, all three 7 -> 4.
    {"NmeaGllAlone", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(false, false, false, true, false); }, Kind::Nmea,
     "$PKON1,0,3,,,0000,A"},
    {"NmeaGpsGll", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(true, false, false, true, false); }, Kind::Nmea,
     "$PKON1,0,5,,,0000,A"},
    {"NmeaGlnGll", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(false, true, false, true, false); }, Kind::Nmea,
     "$PKON1,0,6,,,0000,A"},
    {"NmeaAllWithSbasBds", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(true, true, true, true, true); }, Kind::Nmea,
     "$PKON1,0,34,,,0000,A"},
    {"NmeaNone", ControlButton::SatSystem, kProtocolNmea,
     [](auto& v) { v = Only(false, false, false, false, false); }, Kind::Nmea,
     "$PKON1,0,0,,,0000,A"},
    {"Binr2AllSystems", ControlButton::SatSystem, kProtocolBinr2,
     [](auto& v) { v = Only(true, true, true, true, true); }, Kind::Binr2, "", 0,
     {0x03, 0x01, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00}},
    // Elevation mask.
    {"NmeaElevation", ControlButton::Elevation, kProtocolNmea, [](auto& v) { v.Elevation = 15; },
     Kind::Nmea, "$PONAV,,15,,,"},
    {"BinrElevation", ControlButton::Elevation, kProtocolBinr, [](auto& v) { v.Elevation = 15; },
     Kind::Binr, "", 0x0D, {0x03, 0x0F, 0x64, 0x00, 0x00}},
    {"Binr2Elevation", ControlButton::Elevation, kProtocolBinr2,
     [](auto& v) { v.Elevation = 15; }, Kind::Binr2, "", 0,
     {0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00}},
    // Maximum RMS, 16 bits.
    {"NmeaMaxRms", ControlButton::MaxRms, kProtocolNmea, Design, Kind::None},
    {"BinrMaxRms", ControlButton::MaxRms, kProtocolBinr, [](auto& v) { v.MaxRms = 1000; },
     Kind::Binr, "", 0x0D, {0x03, 0x7F, 0x64, 0xE8, 0x03}},
    {"Binr2MaxRms", ControlButton::MaxRms, kProtocolBinr2, [](auto& v) { v.MaxRms = 1000; },
     Kind::Binr2, "", 0, {0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00}},
    // Dynamic filter: tenths in NMEA and BINR2, the float itself in BINR.
    {"NmeaFilter", ControlButton::Filter, kProtocolNmea, [](auto& v) { v.FilterText = "2.5"; },
     Kind::Nmea, "$PONAV,,,,,25"},
    {"NmeaFilterBlanks", ControlButton::Filter, kProtocolNmea,
     [](auto& v) { v.FilterText = " .7"; }, Kind::Nmea, "$PONAV,,,,,7"},
    {"BinrFilter", ControlButton::Filter, kProtocolBinr, [](auto& v) { v.FilterText = "2.5"; },
     Kind::Binr, "", 0x0D, {0x04, 0x00, 0x00, 0x20, 0x40}},
    {"Binr2Filter", ControlButton::Filter, kProtocolBinr2, [](auto& v) { v.FilterText = "9.9"; },
     Kind::Binr2, "", 0,
     {0x04, 0x01, 0x00, 0x00, 0x00, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Solution rate 25 Hz: the list's sixth entry.
    {"NmeaRate", ControlButton::PvtRate, kProtocolNmea, [](auto& v) { v.RateIndex = 5; },
     Kind::Nmea, "$PONAV,,,25,,"},
    {"BinrRate", ControlButton::PvtRate, kProtocolBinr, [](auto& v) { v.RateIndex = 5; },
     Kind::Binr, "", 0xD7, {0x02, 0x19}},
    {"Binr2Rate", ControlButton::PvtRate, kProtocolBinr2, [](auto& v) { v.RateIndex = 5; },
     Kind::Binr2, "", 0, {0x04, 0x04, 0x00, 0x00, 0x00, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Binr2Rate1Hz", ControlButton::PvtRate, kProtocolBinr2, Design, Kind::Binr2, "", 0,
     {0x04, 0x04, 0x00, 0x00, 0x00, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Solution options.
    {"NmeaPvtSet", ControlButton::PvtSet, kProtocolNmea, Design, Kind::None},
    {"BinrPvtSetDesign", ControlButton::PvtSet, kProtocolBinr, Design, Kind::Binr, "", 0xD7,
     {0x07, 0x03, 0x00}},
    {"BinrPvtSetNeither", ControlButton::PvtSet, kProtocolBinr,
     [](auto& v) { v.TwoD = v.Raim = false; }, Kind::Binr, "", 0xD7, {0x07, 0x04, 0x00}},
    {"Binr2PvtSetDesign", ControlButton::PvtSet, kProtocolBinr2, Design, Kind::Binr2, "", 0,
     {0x04, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Binr2PvtSetNeither", ControlButton::PvtSet, kProtocolBinr2,
     [](auto& v) { v.TwoD = v.Raim = false; }, Kind::Binr2, "", 0,
     {0x04, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
    // Differential sources: BINR has no RTCM3 or RTK.
    {"NmeaDiff", ControlButton::Diff, kProtocolNmea, Design, Kind::None},
    {"BinrDiffAll", ControlButton::Diff, kProtocolBinr,
     [](auto& v) { v.DiffRtcm3 = v.Rtk = true; }, Kind::Binr, "", 0xD7, {0x08, 51, 0x00}},
    {"BinrDiffNone", ControlButton::Diff, kProtocolBinr,
     [](auto& v) { v.DiffRtcm2 = v.DiffSbas = false; }, Kind::Binr, "", 0xD7, {0x08, 48, 0x00}},
    {"Binr2DiffAll", ControlButton::Diff, kProtocolBinr2,
     [](auto& v) { v.DiffRtcm3 = v.Rtk = true; }, Kind::Binr2, "", 0,
     {0x04, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0}},
    {"Binr2DiffRtkOnly", ControlButton::Diff, kProtocolBinr2,
     [](auto& v) {
         // RTK alone: both design sources are switched off before RTK is switched on.
         v.DiffRtcm2 = v.DiffSbas = false;
         v.Rtk = true;
     },
     Kind::Binr2, "", 0, {0x04, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}},
};

// Runs the single test below once for each row of kCases.
class ControlCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ControlCommandTest, BuildsTheCommandOfTheProtocol) {
    const CommandCase& c = GetParam();
    ControlValues values;
    // Starting from defaults each time keeps one row's edits out of the next.
    c.Set(values);
    const ReceiverCommand command = BuildControlCommand(c.Button, values, c.Protocol);
    ASSERT_EQ(command.What, c.What);
    // No row in the table is refused, so any refusal text is a failure.
    EXPECT_TRUE(command.Refusal.empty()) << command.Refusal;
    switch (c.What) {
    // Kind::None means the protocol has no command for this button, so no frame is built and the
    // frame check at the end is skipped.
    case Kind::None:
        EXPECT_TRUE(command.Frame.empty());
        return;
    case Kind::Nmea:
        EXPECT_EQ(command.Text, c.Text);
        break;
    case Kind::Binr:
        EXPECT_EQ(command.BinrId, c.Id);
        EXPECT_EQ(command.Body, c.Body);
        break;
    case Kind::Binr2:
        EXPECT_EQ(command.Body, c.Body);
        break;
    // Listed so the switch covers every kind; a button must never give raw text.
    case Kind::RawText:
        FAIL() << "no button sends raw text";
    }
    // Every kind that carries a command also carries its framed bytes.
    EXPECT_FALSE(command.Frame.empty());
}

// Each row's Legend becomes the test's name, so every legend must be a unique name of letters and
// digits, as googletest needs.
INSTANTIATE_TEST_SUITE_P(Buttons, ControlCommandTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.Legend);
                         });

// Checks the wrapping the command gets before it is sent, for the design satellite-system setting
// and the design restart.
TEST(ControlCommandFrameTest, CommandsLeaveFramedForTheirProtocol) {
    const ControlValues design;
    const ReceiverCommand nmea =
        BuildControlCommand(ControlButton::SatSystem, design, kProtocolNmea);
    // The text gains its checksum and a CR LF ending.
    const std::string sentence = "$PKON1,0,10,,,0000,A*5B\r\n";
    EXPECT_EQ(nmea.Frame, Bytes(sentence.begin(), sentence.end()));

    // DLE, identifier, body, the CRC trailer, DLE ETX.
    const ReceiverCommand binr =
        BuildControlCommand(ControlButton::SatSystem, design, kProtocolBinr);
    // 10 bytes: DLE and the identifier, two body bytes, four trailer bytes, DLE ETX.
    ASSERT_EQ(binr.Frame.size(), 10u);
    EXPECT_EQ(Bytes(binr.Frame.begin(), binr.Frame.begin() + 4), (Bytes{0x10, 0x0D, 0x02, 0x0A}));
    EXPECT_EQ(Bytes(binr.Frame.end() - 2, binr.Frame.end()), (Bytes{0x10, 0x03}));
    // Passing false drops the trailer, leaving 6 bytes.
    const ReceiverCommand bare =
        BuildControlCommand(ControlButton::SatSystem, design, kProtocolBinr, false);
    EXPECT_EQ(bare.Frame, (Bytes{0x10, 0x0D, 0x02, 0x0A, 0x10, 0x03}));

    // Sync word, 16-bit length, payload, CRC.
    const ReceiverCommand binr2 =
        BuildControlCommand(ControlButton::Restart, design, kProtocolBinr2);
    // Four sync bytes, the payload length 2 low byte first, the two payload bytes, then two CRC
    // bytes.
    ASSERT_EQ(binr2.Frame.size(), 10u);
    EXPECT_EQ(Bytes(binr2.Frame.begin(), binr2.Frame.begin() + 8),
              (Bytes{0xA5, 0x5A, 0xB5, 0x5B, 0x02, 0x00, 0x06, 0x00}));
}

// Inside the body a 0x10 byte is doubled, so it cannot be read as a frame boundary; the closing
// DLE ETX stays single.
TEST(ControlCommandFrameTest, BodyByteEqualToDleIsStuffed) {
    // Elevation 16 is the DLE byte: it goes out twice.
    ControlValues values;
    values.Elevation = 16;
    const ReceiverCommand command =
        BuildControlCommand(ControlButton::Elevation, values, kProtocolBinr, false);
    EXPECT_EQ(command.Frame, (Bytes{0x10, 0x0D, 0x03, 0x10, 0x10, 0x64, 0x00, 0x00, 0x10, 0x03}));
}

// Each text fails on every protocol with the same refusal and no frame: empty, only mask
// characters, or two dots.
TEST(ControlCommandFrameTest, FilterTextThatIsNoNumberSendsNothingAndSaysWhy) {
    for (const char* text : {"", " . ", "_._", "1.2.3"}) {
        SCOPED_TRACE(text);
        ControlValues values;
        values.FilterText = text;
        for (ProtocolKind protocol : {kProtocolNmea, kProtocolBinr, kProtocolBinr2}) {
            const ReceiverCommand c = BuildControlCommand(ControlButton::Filter, values, protocol);
            EXPECT_EQ(c.What, Kind::None);
            EXPECT_TRUE(c.Frame.empty());
            EXPECT_EQ(c.Refusal, "Dynamic filter is not a number");
        }
    }
}

// Blanks and underscores left from the input mask are read as nothing, so " .5" is 0.5 and "2._"
// is 2.0; a negative value gives no number.
TEST(ControlCommandFrameTest, FilterValueReadsTheMaskedText) {
    EXPECT_EQ(FilterValue("1.0"), 1.0);
    EXPECT_EQ(FilterValue(" .5"), 0.5);
    EXPECT_EQ(FilterValue("2._"), 2.0);
    EXPECT_EQ(FilterValue("-1.0"), std::nullopt);
}

} // namespace
} // namespace veltrano
