// Position panel texts and colours from BINR, BINR2 and NMEA decoder states built from real
// frames and sentences.
#include "core/panels/position_texts.h"

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_encoder.h"
#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {

// Found by argument-dependent lookup, so it lives beside TextColour.
static void PrintTo(TextColour c, std::ostream* os) {
    static const char* const kNames[] = {"Black", "Red", "Green", "Orange"};
    *os << kNames[static_cast<int>(c)];
}

namespace {

using test::BytesOf;
using test::FeedAll;

const char* const kDeg = "\xC2\xB0";

std::string Deg(const std::string& before, const std::string& after) {
    return before + kDeg + after;
}

// ---- BINR ---------------------------------------------------------------------------------

BinrPvt BasePvt() {
    BinrPvt p;
    p.Latitude = -0.5;
    p.Longitude = 0.0;
    p.Height = 150.25;
    p.RmsError = 1.5f;
    // Week 1000, day 4, 12:34:56.50: 25 October 2018.
    p.TimeOfWeek = 345600000.0 + 45296500.0;
    p.Week = 1000;
    p.Status = 0x01;
    return p;
}

BinrDop Dop(float hdop, float vdop) {
    BinrDop dop;
    dop.Hdop = hdop;
    dop.Vdop = vdop;
    return dop;
}

BinrDecoder BinrState(const BinrPvt& pvt, const BinrDop& dop = Dop(1.0f, 2.0f)) {
    BinrDecoder d;
    Bytes stream;
    AppendBinrFrame(stream, kBinrDopMessage, EncodeBinrDop(dop), true);
    AppendBinrFrame(stream, kBinrPvtMessage, EncodeBinrPvt(pvt), true);
    const auto results = FeedAll(d, stream);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results.back().Code, kBinrPvtMessage);
    return d;
}

TEST(BinrPositionTexts, ShowsTheWholeSolution) {
    BinrPvt pvt = BasePvt();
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
    for (const LabelText* l : {&t.Lat, &t.Lon, &t.Alt, &t.Rms2D, &t.Hdop, &t.Vdop, &t.Speed,
                               &t.Course, &t.Utc, &t.Date, &t.Status}) {
        EXPECT_TRUE(l->Set);
        EXPECT_EQ(l->Colour, TextColour::Black);
    }
    EXPECT_FALSE(t.DiffAge.Set);
    EXPECT_FALSE(t.Alarm);

    pvt.Week = -1;
    EXPECT_EQ(BinrPositionTexts(BinrState(pvt)).Date.Text, "---.---.---");
}

struct StatusCase {
    const char* Legend;
    uint32_t Status;
    const char* Text;
    TextColour Colour;
    bool Alarm;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.Legend;
}

class BinrStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(BinrStatusTest, TextColourAndAlarm) {
    BinrPvt pvt = BasePvt();
    pvt.Status = static_cast<uint8_t>(GetParam().Status);
    const PositionTexts t = BinrPositionTexts(BinrState(pvt));
    EXPECT_TRUE(t.Status.Set);
    EXPECT_EQ(t.Status.Text, GetParam().Text);
    EXPECT_EQ(t.Status.Colour, GetParam().Colour);
    EXPECT_EQ(t.Alarm, GetParam().Alarm);
}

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
    pvt.Height = 1e300;
    pvt.VelNorth = 1e300; // beyond float: infinite speed
    pvt.TimeOfWeek = std::numeric_limits<double>::quiet_NaN();
    const PositionTexts t = BinrPositionTexts(BinrState(pvt));
    EXPECT_EQ(t.Alt.Text.size(), 306u); // '+', 301 digits, '.', three decimals
    EXPECT_EQ(t.Alt.Text.substr(0, 3), "+10");
    EXPECT_EQ(t.Speed.Text, "  inf km/h"); // the zero flag does not pad infinity
    EXPECT_EQ(t.Course.Text, Deg("000.0 ", ""));
    EXPECT_EQ(t.Utc.Text, "**:**:**.**");
}

// ---- speed and course, both binary protocols ----------------------------------------------

struct VelocityCase {
    const char* Legend;
    int North; // cm/s
    int East;  // cm/s
    const char* Speed;
    const char* Course; // without the degree sign
};

class VelocityTest : public ::testing::TestWithParam<VelocityCase> {};

Binr2Decoder Binr2State(const Binr2Pvt& pvt, const Binr2Time& time);
Binr2Pvt BasePvt2();
Binr2Time ValidTime();

TEST_P(VelocityTest, SpeedAndCourse) {
    const VelocityCase& c = GetParam();
    BinrPvt pvt = BasePvt();
    pvt.VelNorth = c.North * 0.01;
    pvt.VelEast = c.East * 0.01;
    const PositionTexts binr = BinrPositionTexts(BinrState(pvt));
    EXPECT_EQ(binr.Speed.Text, c.Speed);
    EXPECT_EQ(binr.Course.Text, Deg(std::string(c.Course) + " ", ""));

    Binr2Pvt pvt2 = BasePvt2();
    pvt2.VelNorth = c.North;
    pvt2.VelEast = c.East;
    const PositionTexts binr2 = Binr2PositionTexts(Binr2State(pvt2, ValidTime()));
    EXPECT_EQ(binr2.Speed.Text, c.Speed);
    EXPECT_EQ(binr2.Course.Text, Deg(std::string(c.Course) + " ", ""));
}

INSTANTIATE_TEST_SUITE_P(PositionTexts, VelocityTest,
                         ::testing::Values(VelocityCase{"west", 0, -100, "003.6 km/h", "270.0"},
                                           VelocityCase{"still", 0, 0, "000.0 km/h", "000.0"},
                                           VelocityCase{"north", 100, 0, "003.6 km/h", "000.0"},
                                           VelocityCase{"east", 0, 100, "003.6 km/h", "090.0"},
                                           VelocityCase{"south", -100, 0, "003.6 km/h", "180.0"},
                                           VelocityCase{"3-4-5", 300, 400, "018.0 km/h", "053.1"},
                                           VelocityCase{"south-west", -100, -100, "005.1 km/h",
                                                        "225.0"}));

// ---- BINR2 --------------------------------------------------------------------------------

Binr2Pvt BasePvt2() {
    Binr2Pvt p;
    p.TimeOfWeek = 1000;
    p.Latitude = 557512345;  // 55.7512345 degrees
    p.Longitude = 376109000; // 37.6109 degrees
    p.Height = 15025;
    p.GeoidSeparation = 1500;
    p.RmsLat = 30;
    p.RmsLon = 40;
    p.Hdop = 12;
    p.Vdop = 25;
    p.Status = 0x01;
    return p;
}

Binr2Time ValidTime() {
    Binr2Time t;
    t.TimeValid = 1;
    t.Year = 2024;
    t.Month = 3;
    t.Day = 5;
    t.Hour = 7;
    t.Minute = 8;
    t.Second = 9;
    t.Millisecond = 987;
    return t;
}

Binr2Decoder Binr2State(const Binr2Pvt& pvt, const Binr2Time& time) {
    Binr2Decoder d;
    Bytes stream;
    AppendBinr2Frame(stream, EncodeBinr2Pvt(pvt));
    AppendBinr2Frame(stream, EncodeBinr2Time(time));
    const auto results = FeedAll(d, stream);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results.back().Code, kBinr2TimeMessage);
    return d;
}

TEST(Binr2PositionTexts, ShowsTheSolutionWithoutExtension) {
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
    pvt.ExtFlags = 0x03;
    pvt.Fine = {50, -40, 12, 0, 0, 0, 0, -100, 0}; // lat, lon, height; east velocity
    pvt.DiffAge = 74;
    const PositionTexts t = Binr2PositionTexts(Binr2State(pvt, ValidTime()));
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.074073N"));
    EXPECT_EQ(t.Lon.Text, Deg("037", "36.653998E"));
    EXPECT_EQ(t.Alt.Text, "+0135.251");
    EXPECT_EQ(t.Speed.Text, "000.0 km/h"); // 0.01 m/s shows as 0.036 km/h
    EXPECT_EQ(t.Course.Text, Deg("270.0 ", ""));
    EXPECT_EQ(t.DiffAge.Text, "007");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Green);

    pvt.RmsLat = 0;
    pvt.RmsLon = 0;
    pvt.Fine = {0, 0, 0, 30, -40, 0, 0, 0, 0}; // 3 cm and -4 cm
    EXPECT_EQ(Binr2PositionTexts(Binr2State(pvt, ValidTime())).Rms2D.Text, "0.050");
}

TEST(Binr2PositionTexts, UnknownTimeShowsDashes) {
    Binr2Time time = ValidTime();
    time.TimeValid = 0;
    const PositionTexts t = Binr2PositionTexts(Binr2State(BasePvt2(), time));
    EXPECT_EQ(t.Utc.Text, "  ---:---:---");
    EXPECT_EQ(t.Date.Text, "---.---.---");
}

TEST(Binr2PositionTexts, ExtremeHeightAndSeparationDoNotOverflow) {
    Binr2Pvt pvt = BasePvt2();
    pvt.Height = std::numeric_limits<int32_t>::min();
    pvt.GeoidSeparation = 32767;
    EXPECT_EQ(Binr2PositionTexts(Binr2State(pvt, ValidTime())).Alt.Text, "-21475164.150");
}

struct Binr2LimitCase {
    const char* Legend;
    uint8_t Dop;
    uint16_t RmsDm;
    const char* DopText;
    const char* RmsText;
};

class Binr2LimitTest : public ::testing::TestWithParam<Binr2LimitCase> {};

TEST_P(Binr2LimitTest, DopAndRms) {
    Binr2Pvt pvt = BasePvt2();
    pvt.Hdop = GetParam().Dop;
    pvt.Vdop = GetParam().Dop;
    pvt.RmsLat = GetParam().RmsDm;
    pvt.RmsLon = 0;
    const PositionTexts t = Binr2PositionTexts(Binr2State(pvt, ValidTime()));
    EXPECT_EQ(t.Hdop.Text, GetParam().DopText) << GetParam().Legend;
    EXPECT_EQ(t.Vdop.Text, GetParam().DopText) << GetParam().Legend;
    EXPECT_EQ(t.Rms2D.Text, GetParam().RmsText) << GetParam().Legend;
}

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

constexpr uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t v = 0;
    for (int b : bits)
        v |= 1u << b;
    return v;
}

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
    const LabelText l = DiffAgeText(GetParam().Seconds);
    EXPECT_TRUE(l.Set);
    EXPECT_EQ(l.Text, GetParam().Text);
    EXPECT_EQ(l.Colour, GetParam().Colour);
}

INSTANTIATE_TEST_SUITE_P(PositionTexts, DiffAgeTest,
                         ::testing::Values(AgeCase{7.4f, "007", TextColour::Green},
                                           AgeCase{9.9f, "010", TextColour::Green},
                                           AgeCase{10.0f, "010", TextColour::Orange},
                                           AgeCase{29.9f, "030", TextColour::Orange},
                                           AgeCase{30.0f, "030", TextColour::Red},
                                           AgeCase{999.0f, "999", TextColour::Red},
                                           AgeCase{999.4f, "***", TextColour::Red},
                                           AgeCase{1000.0f, "***", TextColour::Red}));

// ---- NMEA ---------------------------------------------------------------------------------

NmeaReader Reader(const std::vector<std::string>& bodies, int32_t source = 0) {
    NmeaReader r;
    r.SetPositionSource(source);
    for (const std::string& body : bodies) {
        const auto results = FeedAll(r, BytesOf(test::NmeaLine(body)));
        EXPECT_EQ(results.size(), 1u) << body;
        EXPECT_GT(results.back().Code, 0) << body;
    }
    return r;
}

std::string Gga(const std::string& quality, const std::string& age = "") {
    return "GPGGA,123456.78,5545.1234,N,03736.6543,E," + quality + ",08,1.2,150.25,M,14.0,M," +
           age + ",0000";
}

const std::string kGsa3d = "GPGSA,A,3,10,28,09,13,,,,,,,,,03.4,01.7,03.0";
const std::string kRmc = "GPRMC,101112.00,A,2037.7279,S,08704.0848,W,010.0,045.5,050324,01,W,A";

TEST(NmeaPositionTexts, GgaSolution) {
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("1", "7.4"), kGsa3d}), false);
    EXPECT_EQ(t.Utc.Text, "12:34:56.78");
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.123400N"));
    EXPECT_EQ(t.Lon.Text, Deg("037", "36.654300E"));
    EXPECT_EQ(t.Alt.Text, "+0150.25");
    EXPECT_EQ(t.Hdop.Text, "1.2"); // a GGA was counted: GSA's HDOP stays out
    EXPECT_EQ(t.Vdop.Text, "3.0");
    EXPECT_EQ(t.Status.Text, "3D");
    EXPECT_EQ(t.DiffAge.Text, "007");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Green);
    // No RMC and no RZD yet: their slots read as empty.
    EXPECT_EQ(t.Date.Text, "---.---.---");
    EXPECT_EQ(t.Speed.Text, "000.0 km/h");
    EXPECT_EQ(t.Course.Text, Deg("000.0 ", ""));
    EXPECT_EQ(t.Rms2D.Text, "0.000");
}

TEST(NmeaPositionTexts, RmcWithEmptyDateBesideGgaPosition) {
    const PositionTexts t = NmeaPositionTexts(
        Reader({Gga("1"), "GPRMC,123456.78,A,5545.1234,N,03736.6543,E,001.0,090.0,,,,A"}), false);
    EXPECT_EQ(t.Date.Text, "---.---.---");
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.123400N"));
    EXPECT_EQ(t.Speed.Text, "001.9 km/h");
    EXPECT_EQ(t.Course.Text, Deg("090.0 ", ""));
    EXPECT_EQ(t.DiffAge.Text, "---");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Black);
}

TEST(NmeaPositionTexts, RmcSourceShowsNoHeightAndLeavesHdopAndAge) {
    // The GGA is counted but the user chose RMC.
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("4", "1"), kRmc}, 3), false);
    EXPECT_EQ(t.Utc.Text, "10:11:12.00");
    EXPECT_EQ(t.Lat.Text, Deg("20", "37.727900S"));
    EXPECT_EQ(t.Lon.Text, Deg("087", "04.084800W"));
    EXPECT_EQ(t.Alt.Text, "+0000.00");
    EXPECT_EQ(t.Date.Text, "05.03.24");
    EXPECT_EQ(t.Speed.Text, "018.5 km/h");
    EXPECT_EQ(t.Course.Text, Deg("045.5 ", ""));
    EXPECT_EQ(t.Status.Text, "3D");
    EXPECT_FALSE(t.Hdop.Set);
    EXPECT_FALSE(t.Vdop.Set);
    EXPECT_FALSE(t.DiffAge.Set);
}

TEST(NmeaPositionTexts, GnsDrivesTheAutoSource) {
    const PositionTexts t = NmeaPositionTexts(
        Reader({Gga("1"), "GNGNS,010203.40,5545.1234,N,03736.6543,E,RN,12,0.9,150.25,14.0,,,"
                          "35.0"}),
        false);
    EXPECT_EQ(t.Utc.Text, "01:02:03.40");
    EXPECT_EQ(t.Alt.Text, "+0150.250");
    EXPECT_EQ(t.Hdop.Text, "0.9");
    EXPECT_EQ(t.Status.Text, "RTK Int");
    EXPECT_EQ(t.DiffAge.Text, "035");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Red);
}

TEST(NmeaPositionTexts, ChosenGnsWithoutGnsReadsEmptyFields) {
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("1")}, 10), false);
    EXPECT_EQ(t.Lat.Text, Deg("00", "00.000000N"));
    EXPECT_EQ(t.Utc.Text, "::");
    EXPECT_EQ(t.Status.Text, "OLD");
    EXPECT_TRUE(t.Alarm);
}

TEST(NmeaPositionTexts, GsaDopFromTheLastFields) {
    const std::string gsa18 = "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.5,1.4,2.1";
    const std::string rmc = "GPRMC,123456.78,A,5545.1234,N,03736.6543,E,0.0,0.0,050324,,,A";
    PositionTexts t = NmeaPositionTexts(Reader({rmc, gsa18}), false);
    EXPECT_EQ(t.Hdop.Text, "1.4");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    t = NmeaPositionTexts(Reader({Gga("1"), rmc, gsa18}), false);
    EXPECT_EQ(t.Hdop.Text, "1.2");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    t = NmeaPositionTexts(Reader({rmc, "GNGSA,A,3,,,,,,,,,,,,,999.0,999.0,999.1"}), false);
    EXPECT_EQ(t.Hdop.Text, "999.0");
    EXPECT_EQ(t.Vdop.Text, "****");

    // NMEA 4.1 appends the system identifier after the DOPs.
    t = NmeaPositionTexts(
        Reader({rmc, "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.5,1.4,2.1,1"}), false);
    EXPECT_EQ(t.Hdop.Text, "1.4");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    // A GSA cut down to its address: the fields before it read as empty.
    t = NmeaPositionTexts(Reader({rmc, "GNGSA"}), false);
    EXPECT_EQ(t.Hdop.Text, "0.0");
    EXPECT_EQ(t.Vdop.Text, "0.0");
    EXPECT_EQ(t.Status.Text, "3D");
}

TEST(NmeaPositionTexts, RmsAndHdopLimits) {
    PositionTexts t = NmeaPositionTexts(Reader({Gga("1"), "PORZD,A,1000.0"}), false);
    EXPECT_EQ(t.Rms2D.Text, "******");
    t = NmeaPositionTexts(Reader({Gga("1"), "PORZD,A,2.5"}), false);
    EXPECT_EQ(t.Rms2D.Text, "2.500");
    t = NmeaPositionTexts(
        Reader({"GPGGA,123456.78,5545.1234,N,03736.6543,E,1,08,99.95,150.25,M,14.0,M,,"}), false);
    EXPECT_EQ(t.Hdop.Text, "****");
}

struct NmeaStatusCase {
    const char* Legend;
    std::string Sentence;
    std::string Gsa;
    bool Obs;
    const char* Text;
    TextColour Colour;
    bool Alarm;
};

void PrintTo(const NmeaStatusCase& c, std::ostream* os) {
    *os << c.Legend;
}

class NmeaStatusTest : public ::testing::TestWithParam<NmeaStatusCase> {};

TEST_P(NmeaStatusTest, TextColourAndAlarm) {
    const NmeaStatusCase& c = GetParam();
    std::vector<std::string> bodies = {c.Sentence};
    if (!c.Gsa.empty()) bodies.push_back(c.Gsa);
    const PositionTexts t = NmeaPositionTexts(Reader(bodies), c.Obs);
    EXPECT_TRUE(t.Status.Set);
    EXPECT_EQ(t.Status.Text, c.Text);
    EXPECT_EQ(t.Status.Colour, c.Colour);
    EXPECT_EQ(t.Alarm, c.Alarm);
}

std::string Gns(const std::string& mode) {
    return "GNGNS,010203.40,5545.1234,N,03736.6543,E," + mode + ",12,0.9,150.25,14.0,,";
}

std::string RmcStatus(const std::string& validity) {
    return "GPRMC,101112.00," + validity + ",2037.7279,S,08704.0848,W,0,0,050324,,,A";
}

const std::string kGsa2d = "GPGSA,A,2,10,28,09,,,,,,,,,,03.4,01.7,03.0";

INSTANTIATE_TEST_SUITE_P(
    PositionTexts, NmeaStatusTest,
    ::testing::Values(
        NmeaStatusCase{"GGA 0", Gga("0"), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GGA 1 with 3D fix", Gga("1"), kGsa3d, false, "3D", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 1 with 2D fix", Gga("1"), kGsa2d, false, "2D", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 1 without GSA", Gga("1"), "", false, "3D", TextColour::Black, false},
        NmeaStatusCase{"GGA 2 with 2D fix", Gga("2"), kGsa2d, false, "2D diff", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 2", Gga("2"), kGsa3d, false, "3D diff", TextColour::Black, false},
        NmeaStatusCase{"GGA 3", Gga("3"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA 4", Gga("4"), kGsa3d, false, "RTK Int", TextColour::Green, false},
        NmeaStatusCase{"GGA 5", Gga("5"), kGsa3d, false, "RTK Float", TextColour::Orange, false},
        NmeaStatusCase{"GGA 6", Gga("6"), kGsa3d, false, "DR", TextColour::Red, false},
        NmeaStatusCase{"GGA 6 with ObsCheckBox", Gga("6"), kGsa3d, true, "OLD", TextColour::Red,
                       false},
        NmeaStatusCase{"GGA 7", Gga("7"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA -1", Gga("-1"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA 1e99", Gga("1e99"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA nan", Gga("nan"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA empty", Gga(""), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GNS A", Gns("AN"), kGsa3d, false, "3D", TextColour::Black, false},
        NmeaStatusCase{"GNS second character", Gns("ND"), kGsa3d, false, "3D diff",
                       TextColour::Black, false},
        NmeaStatusCase{"GNS F", Gns("FA"), kGsa3d, false, "RTK Float", TextColour::Orange, false},
        NmeaStatusCase{"GNS E", Gns("E"), kGsa3d, false, "DR", TextColour::Red, false},
        NmeaStatusCase{"GNS NN", Gns("NN"), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GNS empty", Gns(""), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"RMC A", RmcStatus("A"), kGsa2d, false, "2D", TextColour::Black, false},
        NmeaStatusCase{"RMC empty", RmcStatus(""), kGsa3d, false, "3D", TextColour::Black, false},
        NmeaStatusCase{"RMC V", RmcStatus("V"), kGsa3d, false, "OLD", TextColour::Red, true}));

TEST(PositionTextsBss, DiffAgeFromFieldFive) {
    LabelText l = BssDiffAgeText(Reader({"GPBSS,1,2,3,4,12.0,5"}));
    EXPECT_EQ(l.Text, "012");
    EXPECT_EQ(l.Colour, TextColour::Orange);
    l = BssDiffAgeText(Reader({"GPBSS,1,2,3,4,,5"}));
    EXPECT_TRUE(l.Set);
    EXPECT_EQ(l.Text, "---");
    EXPECT_EQ(l.Colour, TextColour::Black);
    l = BssDiffAgeText(NmeaReader());
    EXPECT_EQ(l.Text, "---");
}

} // namespace
} // namespace veltrano
