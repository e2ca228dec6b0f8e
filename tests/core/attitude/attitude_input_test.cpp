// Attitude inputs: field positions behind a time of day, solution states, the HDT that follows
// a BLS, the HDT range and the BINR heading status, each as the window then shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/attitude/attitude_display.h"
#include "core/attitude/attitude_input.h"
#include "core/protocols/binr_records.h"
#include "core/protocols/nmea_reader.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

// The fixture keeps one reader and one set of attitude data, plot values and model across the
// calls of a test, so a sentence taken earlier changes how a later one is handled.
class AttitudeInputTest : public testing::Test {
protected:
    // Pushes the line one byte at a time; the value returned for the last byte must exceed 1,
    // which the tests take as a finished sentence, and an ASSERT here ends only this helper, not
    // the calling test.
    void Feed(const std::string& line) {
        int kind = 0;
        for (const char c : line)
            kind = Reader.FeedByte(static_cast<uint8_t>(c));
        ASSERT_GT(kind, 1) << line;
    }
    // Builds a full line from the body with test::NmeaLine, feeds it, then lets
    // TakeAttitudeSentence read the reader's sentence as the given source into Data and Plot.
    AttitudeTake Take(const std::string& body, int source) {
        Feed(test::NmeaLine(body));
        return TakeAttitudeSentence(Reader, source, Data, Plot);
    }
    // Only the position type varies; the heading 283.65 and pitch -0.49 in this line are what the
    // display shows later when the state is not 0.
    AttitudeTake TakeHeadinga(const std::string& positionType) {
        Feed("#HEADINGA,COM1,0,66.5,FINESTEERING,1844,505873.000,00000000,17b4,2724;"
             "SOL_COMPUTED," +
             positionType + ",12.4,283.65,-0.49,0.0*12345678\r\n");
        return TakeAttitudeSentence(Reader, kAttitudeHeadinga, Data, Plot);
    }
    // Draws the fixture's current data into Model; black is the default previous colour.
    AttitudeDisplay Show(int mode, Rgb pitchColour = kAttitudeBlack) {
        return ShowAttitude(mode, Data, Model, pitchColour);
    }

    NmeaReader Reader;
    AttitudeData Data;
    AttitudePlotValues Plot;
    AttitudeModel Model;
};

// One BLS body with the heading angle, pitch and state it must yield.
struct BlsCase {
    const char* Legend;
    const char* Body;
    float Angle;
    float Pitch;
    int State;
};

// A leading time of day, such as 123519.50 or 123519, shifts the following fields by one, while
// 1.5 does not count as a time; the state letters give F 5, R 4, A and D 1, and any other letter
// 0.
TEST_F(AttitudeInputTest, BlsFieldsFollowATimeOfDay) {
    const BlsCase cases[] = {
        {"time of day shifts by one", "PXBLS,123519.50,1,2,3,4,181.5,-2.5,F", 181.5f, -2.5f, 5},
        {"no time field", "PXBLS,1,2,3,4,181.5,-2.5,R,9", 181.5f, -2.5f, 4},
        {"time without decimals", "PXBLS,123519,2,3,4,181.5,-2.5,A", 181.5f, -2.5f, 1},
        {"dot at another place", "PXBLS,1.5,2,3,4,181.5,-2.5,D,9", 181.5f, -2.5f, 1},
        {"unknown mode", "PXBLS,1,2,3,4,181.5,-2.5,N", 181.5f, -2.5f, 0},
    };
    for (const BlsCase& c : cases) {
        // Data is cleared per row because the fixture otherwise carries the previous row's heading
        // over.
        Data = {};
        const AttitudeTake take = Take(c.Body, kAttitudeBls);
        EXPECT_TRUE(take.Show) << c.Legend;
        EXPECT_EQ(take.Mode, 1) << c.Legend;
        EXPECT_FLOAT_EQ(Data.HeadingAngle, c.Angle) << c.Legend;
        EXPECT_FLOAT_EQ(Data.HeadingPitch, c.Pitch) << c.Legend;
        EXPECT_EQ(Data.HeadingState, c.State) << c.Legend;
        EXPECT_FLOAT_EQ(Plot.PlotHeading, c.Angle) << c.Legend;
        EXPECT_EQ(Plot.PlotHeadingState, c.State) << c.Legend;
        EXPECT_EQ(Data.AttitudeSeen, kAttitudeSeenBls) << c.Legend;
    }
}

// The same IMU values are read with and without a leading time; accelerations print with three
// decimals, the model pitch is the negated pitch, and the bubble takes the first two
// accelerations.
TEST_F(AttitudeInputTest, ImuFieldsFollowATimeOfDayAndShowOnce) {
    for (const char* body :
         {"PXIMU,101010.00,1.5,-2.5,350.25,0.1,-0.2,0.98", "PXIMU,1.5,-2.5,350.25,0.1,-0.2,0.98"}) {
        Data = {};
        Plot = {};
        const AttitudeTake take = Take(body, kAttitudeImu);
        EXPECT_TRUE(take.Show);
        EXPECT_EQ(take.Mode, 0);
        EXPECT_FALSE(take.MemoFilled);
        EXPECT_EQ(Data.AttitudeSeen, kAttitudeSeenImu);
        EXPECT_TRUE(Plot.PlotImuYawValid);
        EXPECT_FLOAT_EQ(Plot.PlotImuYaw, 350.25f);

        const AttitudeDisplay d = Show(0);
        EXPECT_EQ(d.Roll, "1.50") << body;
        EXPECT_EQ(d.Pitch, "-2.50") << body;
        EXPECT_EQ(d.Yaw, "350.25") << body;
        EXPECT_EQ(d.AccelX, "0.100") << body;
        EXPECT_EQ(d.AccelY, "-0.200") << body;
        EXPECT_EQ(d.AccelZ, "0.980") << body;
        EXPECT_FLOAT_EQ(Model.ModelRoll, 1.5f);
        EXPECT_FLOAT_EQ(Model.ModelPitch, 2.5f);
        EXPECT_FLOAT_EQ(Model.ModelYaw, 350.25f);
        EXPECT_FLOAT_EQ(Model.BubbleX, 0.1f);
        EXPECT_FLOAT_EQ(Model.BubbleY, -0.2f);
        // Showing the data used up the fresh flag.
        EXPECT_EQ(Data.ImuFresh, 0);
    }
    // The same input is not shown twice: a later display without new data is level.
    const AttitudeDisplay again = Show(0);
    EXPECT_EQ(again.Yaw, "N/A");
    EXPECT_EQ(Model.ModelYaw, 0);
    EXPECT_EQ(Model.BubbleX, 0);
}

// An IMD line with twelve fields leaves the memo empty; one with fourteen fills it on the next IMU
// take, with the first six fields, a separator line, then the next seven, the last field left out.
TEST_F(AttitudeInputTest, ImdSentenceFillsTheMemoOnlyWhenComplete) {
    Feed(test::NmeaLine("PXIMD,1,2,3,4,5,6,7,8,9,10,11,12"));
    EXPECT_FALSE(Take("PXIMU,0,0,0,0,0,0", kAttitudeImu).MemoFilled);

    Feed(test::NmeaLine("PXIMD,a1,a2,a3,a4,a5,a6,b7,b8,b9,b10,b11,b12,b13,x"));
    const AttitudeTake take = Take("PXIMU,0,0,0,0,0,0", kAttitudeImu);
    EXPECT_TRUE(take.MemoFilled);
    EXPECT_EQ(take.MemoLines,
              (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6", "========", "b7", "b8",
                                        "b9", "b10", "b11", "b12", "b13"}));
}

// Three epochs in a row check that each BLS arms the skip again, so the HDT following it never
// replaces the BLS heading, plot value or display.
TEST_F(AttitudeInputTest, HdtAfterBlsOrBinrHeadingIsIgnored) {
    for (int epoch = 0; epoch < 3; ++epoch) {
        Take("PXBLS,1,2,3,4,181.5,-2.5,R", kAttitudeBls);
        const AttitudeTake hdt = Take("GPHDT,90.0,T", kAttitudeHdt);
        EXPECT_FALSE(hdt.Show);
        EXPECT_FLOAT_EQ(Data.HeadingAngle, 181.5f);
        EXPECT_EQ(Data.HeadingState, 4);
        EXPECT_FLOAT_EQ(Plot.PlotHeading, 181.5f);
        const AttitudeDisplay d = Show(1);
        EXPECT_EQ(d.Yaw, "181.50");
        EXPECT_EQ(d.Pitch, "-2.50");
    }
    BinrHeading record;
    // A BINR heading record arms the same skip as a BLS, so the HDT right after it is dropped too.
    record.HeadingStatus = 0xC9;
    TakeBinrHeading(record, Data, Plot);
    EXPECT_FALSE(Take("GPHDT,90.0,T", kAttitudeHdt).Show);
    // With no BLS before it the next HDT counts.
    EXPECT_TRUE(Take("GPHDT,90.0,T", kAttitudeHdt).Show);
    EXPECT_FLOAT_EQ(Data.HeadingAngle, 90.0f);
    EXPECT_EQ(Data.AttitudeSeen & kAttitudeSeenHdt, kAttitudeSeenHdt);
}

struct HdtCase {
    const char* Field;
    bool Valid;
    const char* Yaw;
};

// An HDT heading counts only in 0 up to but not including 360; outside that range or when empty it
// sets the plot state to 0, keeps the old angle and shows N/A in grey.
TEST_F(AttitudeInputTest, HdtHeadingOutsideZeroTo360ShowsNotAvailable) {
    const HdtCase cases[] = {
        {"123.5", true, "123.50"}, {"0", true, "0.00"},    {"359.9", true, "359.90"},
        {"360", false, "N/A"},     {"-0.5", false, "N/A"}, {"", false, "N/A"},
    };
    for (const HdtCase& c : cases) {
        Data = {};
        // A value no HDT in the table sends, so an invalid heading is seen to leave it in place.
        Data.HeadingAngle = 42;
        Plot = {};
        // Preset to 5 so both the valid answer 4 and the invalid answer 0 must be written by the
        // take.
        Plot.PlotHeadingState = 5;
        const AttitudeTake take = Take(std::string("GPHDT,") + c.Field + ",T", kAttitudeHdt);
        EXPECT_EQ(take.Mode, 2) << c.Field;
        EXPECT_EQ(Plot.PlotHeadingState, c.Valid ? 4 : 0) << c.Field;
        if (!c.Valid) {
            EXPECT_FLOAT_EQ(Data.HeadingAngle, 42) << c.Field;
        }
        const AttitudeDisplay d = Show(take.Mode);
        EXPECT_EQ(d.Yaw, c.Yaw) << c.Field;
        EXPECT_EQ(d.Pitch, "N/A") << c.Field;
        EXPECT_EQ(d.ValueColour, c.Valid ? kAttitudeGreen : kAttitudeGrey) << c.Field;
    }
}

// One heading source with the state and colour it must show; Status picks the source, PositionType
// is used only for HEADINGA.
struct StateCase {
    const char* Legend;
    int Status; // BINR heading status, or -1 for a HEADINGA position type
    const char* PositionType;
    int State;
    Rgb Colour;
};

// HEADINGA integer types give state 4 in green and float types 5 in orange, any other type 0 in
// grey; the BINR statuses follow the rows, where 0x03 gives the same red state 1 as 0x01.
TEST_F(AttitudeInputTest, HeadingStatesShowInTheirColours) {
    const StateCase cases[] = {
        {"narrow integer", -1, "NARROW_INT", 4, kAttitudeGreen},
        {"L1 integer", -1, "L1_INT", 4, kAttitudeGreen},
        {"narrow float", -1, "NARROW_FLOAT", 5, kAttitudeOrange},
        {"L1 float", -1, "L1_FLOAT", 5, kAttitudeOrange},
        {"other position type", -1, "SINGLE", 0, kAttitudeGrey},
        {"status C9", 0xC9, "", 4, kAttitudeGreen},
        {"status 49", 0x49, "", 5, kAttitudeOrange},
        {"status 01", 0x01, "", 1, kAttitudeRed},
        {"status 03 reads bit 0", 0x03, "", 1, kAttitudeRed},
        {"status 00", 0x00, "", 0, kAttitudeGrey},
    };
    for (const StateCase& c : cases) {
        Data = {};
        // Set so the BINR branch can show that taking a heading record clears it.
        Data.ImuFresh = 1;
        float angle = 283.65f;
        AttitudeTake take;
        if (c.Status < 0) {
            take = TakeHeadinga(c.PositionType);
            EXPECT_EQ(take.Mode, 3) << c.Legend;
            EXPECT_EQ(Data.AttitudeSeen, kAttitudeSeenHeadinga) << c.Legend;
        } else {
            BinrHeading record;
            // BINR angles are in radians: pi / 2 shows as 90.00, and the pitch -0.1 rad is -5.73
            // degrees (-0.1 x 180 / pi = -5.7296).
            record.Heading = static_cast<float>(std::numbers::pi / 2);
            record.Pitch = -0.1f;
            record.HeadingStatus = static_cast<uint8_t>(c.Status);
            take = TakeBinrHeading(record, Data, Plot);
            angle = 90.0f;
            EXPECT_EQ(take.Mode, 1) << c.Legend;
            EXPECT_EQ(Data.ImuFresh, 0) << c.Legend;
            EXPECT_EQ(Data.AttitudeSeen, kAttitudeSeenBls) << c.Legend;
        }
        EXPECT_EQ(Data.HeadingState, c.State) << c.Legend;
        EXPECT_EQ(Plot.PlotHeadingState, c.State) << c.Legend;
        EXPECT_FLOAT_EQ(Plot.PlotHeading, angle) << c.Legend;
        const AttitudeDisplay d = Show(take.Mode);
        EXPECT_EQ(d.ValueColour, c.Colour) << c.Legend;
        // A state of 0 means no usable heading, so both texts read N/A, whatever the record held.
        if (c.State != 0) {
            EXPECT_FLOAT_EQ(Model.ModelYaw, angle) << c.Legend;
            EXPECT_EQ(d.Pitch, c.Status < 0 ? "-0.49" : "-5.73") << c.Legend;
            EXPECT_EQ(d.Yaw, c.Status < 0 ? "283.65" : "90.00") << c.Legend;
        } else {
            EXPECT_EQ(d.Yaw, "N/A") << c.Legend;
            EXPECT_EQ(d.Pitch, "N/A") << c.Legend;
        }
        // Showing consumes the heading state the way it consumes the IMU fresh flag.
        EXPECT_EQ(Data.HeadingState, 0) << c.Legend;
    }
}

} // namespace
} // namespace veltrano
