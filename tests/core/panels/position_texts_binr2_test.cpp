// Position panel texts and colours from BINR2 decoder states built from real frames.
#include "core/panels/position_texts.h"

#include <initializer_list>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "position_texts_support.h"

namespace veltrano {
namespace {

using test::BasePvt2;
using test::Binr2State;
using test::Deg;
using test::Dop;
using test::StatusCase;
using test::ValidTime;

TEST(Binr2PositionTexts, ShowsTheSolutionWithoutExtension) {
    // No extension flags are set here. DiffAge is still set, but it shows dashes in black.
    const PositionTexts t = Binr2PositionTexts(Binr2State(BasePvt2(), ValidTime()));
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.074070N"));
    EXPECT_EQ(t.Lon.Text, Deg("037", "36.654000E"));
    EXPECT_EQ(t.Alt.Text, "+0135.250");
    EXPECT_EQ(t.Rms2D.Text, "5.000");
    EXPECT_EQ(t.Hdop.Text, "1.2");
    EXPECT_EQ(t.Vdop.Text, "2.5");
    EXPECT_EQ(t.Utc.Text, "07:08:09.98");
    EXPECT_EQ(t.Date.Text, "05.03.24");
    EXPECT_EQ(t.Status.Text, "3D");
    EXPECT_TRUE(t.DiffAge.Set);
    EXPECT_EQ(t.DiffAge.Text, "---");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Black);
    EXPECT_FALSE(t.Alarm);
}

TEST(Binr2PositionTexts, FineExtensionRefinesTheValues) {
    Binr2Pvt pvt = BasePvt2();
    // ExtFlags 0x03 brings in the fine values. Fine latitude 50 moves 45.074070 to 45.074073. Fine
    // longitude -40 moves 36.654000 to 36.653998. Fine height 12 moves 135.250 to 135.251.
    pvt.ExtFlags = 0x03;
    pvt.Fine = {50, -40, 12, 0, 0, 0, 0, -100, 0}; // lat, lon, height; east velocity
    pvt.DiffAge = 74;
    const PositionTexts t = Binr2PositionTexts(Binr2State(pvt, ValidTime()));
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.074073N"));
    EXPECT_EQ(t.Lon.Text, Deg("037", "36.653998E"));
    EXPECT_EQ(t.Alt.Text, "+0135.251");
    EXPECT_EQ(t.Speed.Text, "000.0 km/h"); // 0.01 m/s shows as 0.036 km/h
    // The only velocity is east and negative, so the course is 270.0.
    EXPECT_EQ(t.Course.Text, Deg("270.0 ", ""));
    // A raw DiffAge of 74 shows as "007" in green. Without the extension, as in the first test, it
    // shows as "---" in black.
    EXPECT_EQ(t.DiffAge.Text, "007");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Green);

    // With both RMS fields at zero, Rms2D comes from the fine values alone: sqrt(0.03² + 0.04²) =
    // 0.05, shown as "0.050".
    pvt.RmsLat = 0;
    pvt.RmsLon = 0;
    pvt.Fine = {0, 0, 0, 30, -40, 0, 0, 0, 0}; // 3 cm and -4 cm
    EXPECT_EQ(Binr2PositionTexts(Binr2State(pvt, ValidTime())).Rms2D.Text, "0.050");
}

TEST(Binr2PositionTexts, UnknownTimeShowsDashes) {
    Binr2Time time = ValidTime();
    time.TimeValid = 0;
    const PositionTexts t = Binr2PositionTexts(Binr2State(BasePvt2(), time));
    // The UTC dashes have two leading spaces. The date dashes have none.
    EXPECT_EQ(t.Utc.Text, "  ---:---:---");
    EXPECT_EQ(t.Date.Text, "---.---.---");
}

TEST(Binr2PositionTexts, ExtremeHeightAndSeparationDoNotOverflow) {
    Binr2Pvt pvt = BasePvt2();
    pvt.Height = std::numeric_limits<int32_t>::min();
    pvt.GeoidSeparation = 32767;
    // The text equals -21474836.48 - 327.67, so both raw values read as centimetres, and the
    // separation is subtracted from the height. The total, -2147516415 cm, lies below the int32
    // range.
    EXPECT_EQ(Binr2PositionTexts(Binr2State(pvt, ValidTime())).Alt.Text, "-21475164.150");
}

struct Binr2LimitCase {
    const char* Legend;
    // Hdop and Vdop both take this one byte. The cases show the byte in tenths: 100 is 10.0.
    uint8_t Dop;
    uint16_t RmsDm;
    // The RMS is in decimetres: 9998 gives 999.800 m.
    const char* DopText;
    const char* RmsText;
};

class Binr2LimitTest : public ::testing::TestWithParam<Binr2LimitCase> {};

TEST_P(Binr2LimitTest, DopAndRms) {
    Binr2Pvt pvt = BasePvt2();
    pvt.Hdop = GetParam().Dop;
    pvt.Vdop = GetParam().Dop;
    pvt.RmsLat = GetParam().RmsDm;
    // With RmsLon at zero, Rms2D depends on RmsLat alone.
    pvt.RmsLon = 0;
    const PositionTexts t = Binr2PositionTexts(Binr2State(pvt, ValidTime()));
    EXPECT_EQ(t.Hdop.Text, GetParam().DopText) << GetParam().Legend;
    EXPECT_EQ(t.Vdop.Text, GetParam().DopText) << GetParam().Legend;
    EXPECT_EQ(t.Rms2D.Text, GetParam().RmsText) << GetParam().Legend;
}

// Byte 100 and 999.8 m are the largest values still shown. One step past either gives stars, four
// for DOP and six for RMS.
INSTANTIATE_TEST_SUITE_P(
    PositionTexts, Binr2LimitTest,
    ::testing::Values(Binr2LimitCase{"byte 100, 999.8 m", 100, 9998, "10.0", "999.800"},
                      Binr2LimitCase{"byte 101, 1000 m", 101, 10000, "****", "******"},
                      Binr2LimitCase{"byte 255, largest RMS", 255, 65535, "****", "******"}));

class Binr2StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(Binr2StatusTest, TextColourAndAlarm) {
    Binr2Pvt pvt = BasePvt2();
    pvt.Status = GetParam().Status;
    const PositionTexts t = Binr2PositionTexts(Binr2State(pvt, ValidTime()));
    EXPECT_EQ(t.Status.Text, GetParam().Text);
    EXPECT_EQ(t.Status.Colour, GetParam().Colour);
    EXPECT_EQ(t.Alarm, GetParam().Alarm);
}

// Builds a mask from bit positions: {0, 13} gives 0x2001.
constexpr uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t v = 0;
    for (int b : bits)
        v |= 1u << b;
    return v;
}

// Bit 19 with bits 0 and 13 reads RTK Int. Bit 18 reads RTK Float, and with 18 and 19 together,
// Int wins. Bit 5 turns an RTK status into CORR. Without bit 0, the status is OLD in red and
// raises the alarm, even with bit 19 set.
INSTANTIATE_TEST_SUITE_P(
    PositionTexts, Binr2StatusTest,
    ::testing::Values(
        StatusCase{"bits 0 13 19 RTK Int", Bits({0, 13, 19}), "RTK Int", TextColour::Green, false},
        StatusCase{"bits 0 13 3D diff", Bits({0, 13}), "3D diff", TextColour::Black, false},
        StatusCase{"bits 0 1 3 2D diff", Bits({0, 1, 3}), "2D diff", TextColour::Black, false},
        StatusCase{"bits 0 18 RTK Float", Bits({0, 18}), "RTK Float", TextColour::Orange, false},
        StatusCase{"bits 0 18 19 fixed wins", Bits({0, 18, 19}), "RTK Int", TextColour::Green,
                   false},
        StatusCase{"bits 0 5 19 CORR", Bits({0, 5, 19}), "CORR", TextColour::Black, false},
        StatusCase{"bit 1 only OLD", Bits({1, 19}), "OLD", TextColour::Red, true},
        StatusCase{"bit 0 3D", Bits({0}), "3D", TextColour::Black, false}));

} // namespace
} // namespace veltrano
