// Position panel texts and colours from BINR decoder states built from real frames.
#include "core/panels/position_texts.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "position_texts_support.h"

namespace veltrano {
namespace {

using test::BasePvt;
using test::BinrState;
using test::Deg;
using test::Dop;
using test::StatusCase;

TEST(BinrPositionTexts, ShowsTheWholeSolution) {
    BinrPvt pvt = BasePvt();
    // The DOPs are rounded to one decimal: 1.26 gives "1.3" and 12.34 gives "12.3".
    const PositionTexts t = BinrPositionTexts(BinrState(pvt, Dop(1.26f, 12.34f)));
    EXPECT_EQ(t.Lat.Text, Deg("28", "38.873385S"));
    EXPECT_EQ(t.Lon.Text, Deg("000", "00.000000E"));
    EXPECT_EQ(t.Alt.Text, "+0150.250");
    EXPECT_EQ(t.Rms2D.Text, "1.500");
    EXPECT_EQ(t.Hdop.Text, "1.3");
    EXPECT_EQ(t.Vdop.Text, "12.3");
    EXPECT_EQ(t.Utc.Text, "12:34:56.50");
    EXPECT_EQ(t.Date.Text, "25.10.18");
    EXPECT_EQ(t.Status.Text, "3D");
    // All eleven labels here are set and black. The following check shows that BINR texts leave
    // DiffAge unset.
    for (const LabelText* l : {&t.Lat, &t.Lon, &t.Alt, &t.Rms2D, &t.Hdop, &t.Vdop, &t.Speed,
                               &t.Course, &t.Utc, &t.Date, &t.Status}) {
        EXPECT_TRUE(l->Set);
        EXPECT_EQ(l->Colour, TextColour::Black);
    }
    EXPECT_FALSE(t.DiffAge.Set);
    EXPECT_FALSE(t.Alarm);

    // A negative week leaves the date as dashes. This call also shows BinrState working without a
    // Dop argument.
    pvt.Week = -1;
    EXPECT_EQ(BinrPositionTexts(BinrState(pvt)).Date.Text, "---.---.---");
}

class BinrStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(BinrStatusTest, TextColourAndAlarm) {
    BinrPvt pvt = BasePvt();
    // BINR carries its status in one byte, so the shared StatusCase value is narrowed to uint8_t.
    pvt.Status = static_cast<uint8_t>(GetParam().Status);
    const PositionTexts t = BinrPositionTexts(BinrState(pvt));
    EXPECT_TRUE(t.Status.Set);
    EXPECT_EQ(t.Status.Text, GetParam().Text);
    EXPECT_EQ(t.Status.Colour, GetParam().Colour);
    EXPECT_EQ(t.Alarm, GetParam().Alarm);
}

// Bit 0 gives 3D, and bit 1 turns it into 2D. Bit 3 adds "diff". Bits 7 and 6 give RTK Int and RTK
// Float only together with bit 3: 0xC1 stays 3D. When both are set, Int wins. Bit 5 gives CORR and
// is checked before the RTK bits (0xA9). Without bit 0 (0x00, 0xFE), the status is OLD in red with
// the alarm.
INSTANTIATE_TEST_SUITE_P(
    PositionTexts, BinrStatusTest,
    ::testing::Values(StatusCase{"0x01 3D", 0x01, "3D", TextColour::Black, false},
                      StatusCase{"0x03 2D", 0x03, "2D", TextColour::Black, false},
                      StatusCase{"0x09 3D diff", 0x09, "3D diff", TextColour::Black, false},
                      StatusCase{"0x0B 2D diff", 0x0B, "2D diff", TextColour::Black, false},
                      StatusCase{"0x89 RTK Int", 0x89, "RTK Int", TextColour::Green, false},
                      StatusCase{"0xC9 fixed wins", 0xC9, "RTK Int", TextColour::Green, false},
                      StatusCase{"0x49 RTK Float", 0x49, "RTK Float", TextColour::Orange, false},
                      StatusCase{"0xC1 RTK bits need bit 3", 0xC1, "3D", TextColour::Black, false},
                      StatusCase{"0x21 CORR", 0x21, "CORR", TextColour::Black, false},
                      StatusCase{"0xA9 CORR before RTK", 0xA9, "CORR", TextColour::Black, false},
                      StatusCase{"0x00 OLD", 0x00, "OLD", TextColour::Red, true},
                      StatusCase{"0xFE OLD", 0xFE, "OLD", TextColour::Red, true}));

// Hdop feeds both DOP labels, and Rms is in metres, as the cases show.
struct LimitCase {
    const char* Legend;
    float Hdop;
    float Rms;
    const char* HdopText;
    const char* RmsText;
};

class BinrLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BinrLimitTest, DopAndRms) {
    BinrPvt pvt = BasePvt();
    pvt.RmsError = GetParam().Rms;
    const PositionTexts t =
        BinrPositionTexts(BinrState(pvt, Dop(GetParam().Hdop, GetParam().Hdop)));
    EXPECT_EQ(t.Hdop.Text, GetParam().HdopText) << GetParam().Legend;
    EXPECT_EQ(t.Vdop.Text, GetParam().HdopText) << GetParam().Legend;
    EXPECT_EQ(t.Rms2D.Text, GetParam().RmsText) << GetParam().Legend;
}

// 99.9 is the largest DOP still shown. At 99.95 the one-decimal text would need four digits
// (100.0), so stars appear instead. An RMS of 1000 m gets six stars, the same as NaN and infinity.
INSTANTIATE_TEST_SUITE_P(
    PositionTexts, BinrLimitTest,
    ::testing::Values(LimitCase{"in range", 99.8f, 999.8f, "99.8", "999.800"},
                      LimitCase{"HDOP 99.9f at the limit", 99.9f, 999.8f, "99.9", "999.800"},
                      LimitCase{"HDOP 99.95, RMS 1000", 99.95f, 1000.0f, "****", "******"},
                      LimitCase{"NaN is beyond every limit",
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::quiet_NaN(), "****", "******"},
                      LimitCase{"infinity", std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::infinity(), "****", "******"}));

TEST(BinrPositionTexts, HugeAndNonFiniteValuesGiveTexts) {
    BinrPvt pvt = BasePvt();
    // A height of 1e300 m has no limit check, so its text carries all 301 integer digits.
    pvt.Height = 1e300;
    pvt.VelNorth = 1e300; // beyond float: infinite speed
    pvt.TimeOfWeek = std::numeric_limits<double>::quiet_NaN();
    const PositionTexts t = BinrPositionTexts(BinrState(pvt));
    EXPECT_EQ(t.Alt.Text.size(), 306u); // '+', 301 digits, '.', three decimals
    EXPECT_EQ(t.Alt.Text.substr(0, 3), "+10");
    EXPECT_EQ(t.Speed.Text, "  inf km/h"); // the zero flag does not pad infinity
    // With an infinite north velocity, the course comes out as 000.0.
    EXPECT_EQ(t.Course.Text, Deg("000.0 ", ""));
    // A NaN time of week turns every UTC digit into a star.
    EXPECT_EQ(t.Utc.Text, "**:**:**.**");
}

} // namespace
} // namespace veltrano
