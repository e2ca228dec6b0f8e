// Position panel texts shared by the protocols: speed and course of both binary protocols,
// and the differential age.
#include "core/panels/position_texts.h"

#include <initializer_list>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "position_texts_support.h"

namespace veltrano {
namespace {

using test::BasePvt;
using test::BasePvt2;
using test::Binr2State;
using test::BinrState;
using test::Deg;
using test::ValidTime;

// ---- speed and course, both binary protocols ----------------------------------------------

struct VelocityCase {
    const char* Legend;
    // Given in cm/s: BINR takes m/s (times 0.01) and BINR2 takes the value unchanged, so both
    // protocols must produce the same texts.
    int North; // cm/s
    int East;  // cm/s
    const char* Speed;
    const char* Course; // without the degree sign
};

class VelocityTest : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(VelocityTest, SpeedAndCourse) {
    const VelocityCase& c = GetParam();
    BinrPvt pvt = BasePvt();
    // BINR velocities are metres per second, so 100 cm/s becomes 1.0.
    pvt.VelNorth = c.North * 0.01;
    pvt.VelEast = c.East * 0.01;
    const PositionTexts binr = BinrPositionTexts(BinrState(pvt));
    EXPECT_EQ(binr.Speed.Text, c.Speed);
    // A course text is the value, a space, then the kDeg bytes with nothing after them.
    EXPECT_EQ(binr.Course.Text, Deg(std::string(c.Course) + " ", ""));

    Binr2Pvt pvt2 = BasePvt2();
    // BINR2 takes the cm/s values unchanged.
    pvt2.VelNorth = c.North;
    pvt2.VelEast = c.East;
    const PositionTexts binr2 = Binr2PositionTexts(Binr2State(pvt2, ValidTime()));
    EXPECT_EQ(binr2.Speed.Text, c.Speed);
    EXPECT_EQ(binr2.Course.Text, Deg(std::string(c.Course) + " ", ""));
}

// 100 cm/s is 1 m/s, which is 3.6 km/h. North 300 and east 400 give 500 cm/s = 18.0 km/h at
// atan2(400, 300) = 53.1 degrees clockwise from north. South-west gives 1.414 m/s = 5.09 km/h at
// 225.0.
INSTANTIATE_TEST_SUITE_P(PositionTexts, VelocityTest,
                         ::testing::Values(VelocityCase{"west", 0, -100, "003.6 km/h", "270.0"},
                                           VelocityCase{"still", 0, 0, "000.0 km/h", "000.0"},
                                           VelocityCase{"north", 100, 0, "003.6 km/h", "000.0"},
                                           VelocityCase{"east", 0, 100, "003.6 km/h", "090.0"},
                                           VelocityCase{"south", -100, 0, "003.6 km/h", "180.0"},
                                           VelocityCase{"3-4-5", 300, 400, "018.0 km/h", "053.1"},
                                           VelocityCase{"south-west", -100, -100, "005.1 km/h",
                                                        "225.0"}));

// ---- diff age -----------------------------------------------------------------------------

struct AgeCase {
    float Seconds;
    const char* Text;
    TextColour Colour;
};

void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << c.Seconds << " s";
}

class DiffAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(DiffAgeTest, TextAndColour) {
    // DiffAgeText takes the age in seconds directly, with no reader.
    const LabelText l = DiffAgeText(GetParam().Seconds);
    EXPECT_TRUE(l.Set);
    EXPECT_EQ(l.Text, GetParam().Text);
    EXPECT_EQ(l.Colour, GetParam().Colour);
}

// The text rounds to whole seconds, but the colour follows the unrounded age. So 9.9 shows 010 yet
// stays green, and 29.9 shows 030 yet stays orange: green is below 10, orange below 30, red from
// 30 on. Anything above 999 shows three stars, including 999.4, which would round to 999.
INSTANTIATE_TEST_SUITE_P(PositionTexts, DiffAgeTest,
                         ::testing::Values(AgeCase{7.4f, "007", TextColour::Green},
                                           AgeCase{9.9f, "010", TextColour::Green},
                                           AgeCase{10.0f, "010", TextColour::Orange},
                                           AgeCase{29.9f, "030", TextColour::Orange},
                                           AgeCase{30.0f, "030", TextColour::Red},
                                           AgeCase{999.0f, "999", TextColour::Red},
                                           AgeCase{999.4f, "***", TextColour::Red},
                                           AgeCase{1000.0f, "***", TextColour::Red}));

} // namespace
} // namespace veltrano
