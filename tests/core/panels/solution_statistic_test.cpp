// Statistic panel core: the filters of each protocol, the NMEA choice of source, type and DOPs,
// the counters, the rate and the label texts, fed from real frames and sentences.
#include "core/geo/units.h"
#include "core/panels/solution_statistic.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geo/coordinate_format.h"
#include "core/panels/nmea_solution.h"
#include "core/panels/used_points.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/nmea_reader.h"
#include "support/feed.h"

namespace veltrano {
namespace {

// Filter inputs for one parametrized case. With the defaults no DOP limit applies, since
// LimitTexts shows a limit text of "0.0" letting 99.0 through. Obs stays on, and the NMEA cases
// show it rejects GGA quality 6 until it is cleared.
struct FilterSettings {
    const char* Hdop = "0.0";
    const char* Vdop = "0.0";
    bool Diff = false;
    bool Obs = true;
    bool Only3D = false;
};

// The DOP limits go in through the text setters, the same path an edit field takes, so each case
// also exercises the parsing of its limit text. The three flags are plain fields.
void Apply(StatisticFilter& f, const FilterSettings& s) {
    f.SetHdopLimitText(s.Hdop);
    f.SetVdopLimitText(s.Vdop);
    f.DiffOnly = s.Diff;
    f.Obs = s.Obs;
    f.Only3D = s.Only3D;
}

// ---- BINR ---------------------------------------------------------------------------------

BinrPvt Pvt(uint8_t status, double timeOfWeekMs = 45296000.0) {
    // Angles are in radians and TimeOfWeek is in milliseconds. The tests add 200 ms or 500 ms
    // steps to the default to drive the rate label.
    BinrPvt p;
    p.Latitude = 55.75 * kDegToRad;
    p.Longitude = 37.6 * kDegToRad;
    p.Height = 150.25;
    p.TimeOfWeek = timeOfWeekMs;
    p.Week = 1000;
    // North 3 and east 4 give a horizontal speed of 5 m/s, which reads back as RmsV "5.000" after
    // one sample. VelUp -2 shows as RmsVertSpeed 2.0, a magnitude.
    p.VelNorth = 3.0;
    p.VelEast = 4.0;
    p.VelUp = -2.0;
    p.Status = status;
    return p;
}

// The DOP and status frames come before the PVT, so the decoder already holds this solution's DOPs
// and PvtFlags when the PVT arrives last. The ASSERTs return only from this helper: a decoding
// failure is recorded, but the calling test goes on.
void FeedBinr(BinrDecoder& d, const BinrPvt& pvt, float hdop = 1.0f, float vdop = 1.0f,
              uint8_t pvtFlags = 0) {
    Bytes stream;
    // hdop and vdop reach the filter through this DOP message, not through the PVT.
    AppendBinrFrame(stream, kBinrDopMessage, EncodeBinrDop({6, 4, hdop, vdop}), true);
    BinrPvtStatus s;
    s.PvtFlags = pvtFlags;
    // Only PvtFlags is set here. The anomaly test shows that 0x80 raises Nanom and 0x7F does not.
    AppendBinrFrame(stream, kBinrPvtStatusMessage, EncodeBinrPvtStatus(s), true);
    AppendBinrFrame(stream, kBinrPvtMessage, EncodeBinrPvt(pvt), true);
    const auto results = test::FeedAll(d, stream);
    ASSERT_EQ(results.size(), 3u);
    ASSERT_EQ(results.back().Code, kBinrPvtMessage);
}

struct BinrCase {
    const char* Legend;
    FilterSettings Filter;
    uint8_t Status;
    float Hdop;
    float Vdop;
    bool Accepted;
};

// gtest prints a parameter through this overload, so failure messages show the legend instead of
// the raw bytes of the struct.
void PrintTo(const BinrCase& c, std::ostream* os) {
    *os << c.Legend;
}

class BinrFilterTest : public testing::TestWithParam<BinrCase> {};

// Every case counts in Nall whether it is taken or not. N and the PositionStatistics grow only for
// a taken solution, and the BINR path never reports a used point.
TEST_P(BinrFilterTest, AcceptsOrOnlyCounts) {
    const BinrCase& c = GetParam();
    SolutionStatistic s;
    PositionStatistics stats;
    Apply(s.Filter, c.Filter);
    BinrDecoder d;
    FeedBinr(d, Pvt(c.Status), c.Hdop, c.Vdop);
    const StatisticUpdate u = s.UpdateFromBinr(d, stats);
    EXPECT_EQ(u.Accepted.has_value(), c.Accepted);
    EXPECT_EQ(s.Texts().N, c.Accepted ? "1" : "0");
    EXPECT_EQ(s.Texts().Nall, "1");
    EXPECT_EQ(stats.Count(), c.Accepted ? 1 : 0);
    EXPECT_FALSE(u.PointCounted);
}

// Read across the cases: status bit 0 must be set, and bit 3 satisfies DIFF. With Only3D, 0x03 and
// 0x21 are rejected while 0x89 passes. A DOP equal to its limit passes, and a NaN DOP fails any
// set limit.
INSTANTIATE_TEST_SUITE_P(
    SolutionStatistic, BinrFilterTest,
    testing::Values(BinrCase{"fresh, no filter", {}, 0x01, 1.0f, 1.0f, true},
                    BinrCase{"status bit 0 clear", {}, 0x08, 1.0f, 1.0f, false},
                    BinrCase{"HDOP at the limit", {.Hdop = "1.5"}, 0x01, 1.5f, 9.0f, true},
                    BinrCase{"HDOP over the limit", {.Hdop = "1.5"}, 0x01, 1.6f, 1.0f, false},
                    BinrCase{"VDOP over the limit", {.Vdop = "2.0"}, 0x01, 1.0f, 2.5f, false},
                    // 32-bit DOPs a hair above the decimal they stand for.
                    BinrCase{"HDOP 1.2f at the limit", {.Hdop = "1.2"}, 0x01, 1.2f, 9.0f, true},
                    BinrCase{"HDOP 1.3f over the limit", {.Hdop = "1.2"}, 0x01, 1.3f, 1.0f, false},
                    BinrCase{"VDOP 2.2f at the limit", {.Vdop = "2.2"}, 0x01, 1.0f, 2.2f, true},
                    BinrCase{"NaN HDOP meets no limit",
                             {.Hdop = "9.9"},
                             0x01,
                             std::numeric_limits<float>::quiet_NaN(),
                             1.0f,
                             false},
                    BinrCase{"DIFF without bit 3", {.Diff = true}, 0x01, 1.0f, 1.0f, false},
                    BinrCase{"DIFF with bit 3", {.Diff = true}, 0x09, 1.0f, 1.0f, true},
                    BinrCase{"3D rejects 2D", {.Only3D = true}, 0x03, 1.0f, 1.0f, false},
                    BinrCase{"3D rejects bit 5", {.Only3D = true}, 0x21, 1.0f, 1.0f, false},
                    BinrCase{"3D passes 3D", {.Only3D = true}, 0x89, 1.0f, 1.0f, true}));

// Two BINR solutions go through one statistic. The first sets the position, height and speed
// labels; the second shows the counters, the scatter, the mean height and the rate.
TEST(SolutionStatistic, BinrSolutionTexts) {
    SolutionStatistic s;
    PositionStatistics stats;
    BinrDecoder d;
    FeedBinr(d, Pvt(0x01));
    StatisticUpdate u = s.UpdateFromBinr(d, stats);
    ASSERT_TRUE(u.Accepted);
    EXPECT_EQ(u.Accepted->Protocol, kProtocolBinr);
    EXPECT_DOUBLE_EQ(u.Accepted->Latitude, 55.75 * kDegToRad);
    EXPECT_DOUBLE_EQ(u.Accepted->Height, 150.25);
    EXPECT_EQ(s.Texts().Lat, FormatLatitude(55.75 * kDegToRad));
    EXPECT_EQ(s.Texts().Lon, FormatLongitude(37.6 * kDegToRad));
    EXPECT_EQ(s.Texts().Alt, "+0150.250");
    // With a single sample there is no scatter, so both position RMS labels read zero.
    EXPECT_EQ(s.Texts().Rms2D, "0.000");
    EXPECT_EQ(s.Texts().RmsH, "0.000");
    EXPECT_EQ(s.Texts().RmsV, "5.000"); // one sample: the RMS is the speed itself
    EXPECT_FLOAT_EQ(s.RmsVertSpeed, 2.0f);

    // 0.1 degree further north, 200 ms later: 11 km apart, so the scatter shows asterisks.
    BinrPvt next = Pvt(0x01, 45296200.0);
    // 0.1 degree of latitude is about 11.1 km. By the same new-mean rule as RmsH, the new sample
    // lies about 5.56 km from the mean, giving sqrt(5560 * 5560 / 2), near 3930 m, hence the bound
    // of 3000 below.
    next.Latitude += 0.1 * kDegToRad;
    next.Height = 152.25;
    FeedBinr(d, next);
    u = s.UpdateFromBinr(d, stats);
    EXPECT_EQ(s.Texts().N, "2");
    // The value is too wide for the label's field, so the text turns to asterisks instead of being
    // cut.
    EXPECT_EQ(s.Texts().Rms2D, "******");
    EXPECT_EQ(s.Texts().RmsH, "0.707"); // about the new mean only: sqrt(1 * 1 / 2)
    // The label shows the mean of 150.25 and 152.25, not the latest height.
    EXPECT_EQ(s.Texts().Alt, "+0151.250");
    // The two TimeOfWeek values differ by 200 ms, and 1000 / 200 gives 5 Hz.
    EXPECT_EQ(s.Texts().Freq, "5 Hz");
    EXPECT_NEAR(s.Rms2D, std::hypot(s.RmsNorth, s.RmsEast), 1e-9);
    EXPECT_GT(s.RmsNorth, 3000.0);
}

// Nanom and Nall count every solution offered through one statistic, on any protocol. N counts
// only the solutions taken.
TEST(SolutionStatistic, AnomaliesCountWhetherOrNotTheSolutionIsTaken) {
    SolutionStatistic s;
    PositionStatistics stats;
    BinrDecoder d;
    // Status 0x00 has bit 0 clear, so this solution is rejected, yet PvtFlags 0x80 still raises
    // Nanom.
    FeedBinr(d, Pvt(0x00), 1.0f, 1.0f, 0x80);
    StatisticUpdate u = s.UpdateFromBinr(d, stats);
    EXPECT_FALSE(u.Accepted);
    EXPECT_EQ(s.Texts().N, "0");
    EXPECT_EQ(s.Texts().Nall, "1");
    EXPECT_EQ(s.Texts().Nanom, "1");
    // Flags 0x7F leave bit 7 clear, so this taken solution adds to Nall but not to Nanom.
    FeedBinr(d, Pvt(0x01), 1.0f, 1.0f, 0x7F);
    u = s.UpdateFromBinr(d, stats);
    EXPECT_EQ(s.Texts().Nanom, "1");
    EXPECT_EQ(s.Texts().Nall, "2");

    // The same statistic now gets a BINR2 solution. Status 0x81 sets bit 0, so the solution is
    // taken, and bit 7, which raises Nanom to 2 with Nall at 3.
    Binr2Decoder d2;
    Binr2Pvt p;
    p.Status = 0x81;
    Bytes stream;
    AppendBinr2Frame(stream, EncodeBinr2Pvt(p));
    test::FeedAll(d2, stream);
    u = s.UpdateFromBinr2(d2, stats);
    EXPECT_TRUE(u.Accepted);
    EXPECT_EQ(s.Texts().Nanom, "2");
    EXPECT_EQ(s.Texts().Nall, "3");
}

// ---- BINR2 --------------------------------------------------------------------------------

Binr2Pvt Pvt2(uint32_t status, uint8_t hdop = 10, uint8_t vdop = 10) {
    // Fields are scaled integers. The expectations of the fine-extension test read Latitude
    // 557500000 as 55.75 degrees and VelNorth 300 as 3.00 m/s. With GeoidSeparation subtracted,
    // they read Height 16500 - 1500 as 150.00 m.
    Binr2Pvt p;
    p.TimeOfWeek = 45296000;
    p.Latitude = 557500000;
    p.Longitude = 376000000;
    p.Height = 16500;
    p.GeoidSeparation = 1500;
    p.VelNorth = 300;
    p.VelEast = -400;
    p.VelUp = 100;
    p.Hdop = hdop;
    p.Vdop = vdop;
    p.Status = status;
    return p;
}

// Builds a one-frame stream and hands back the decoder that test::DecoderAfter leaves after
// feeding it, so each case starts from this PVT alone.
Binr2Decoder Binr2State(const Binr2Pvt& pvt) {
    Bytes stream;
    AppendBinr2Frame(stream, EncodeBinr2Pvt(pvt));
    return test::DecoderAfter<Binr2Decoder>(stream, 1, kBinr2PvtMessage);
}

struct Binr2Case {
    const char* Legend;
    FilterSettings Filter;
    uint32_t Status;
    uint8_t Hdop; // 0.1
    uint8_t Vdop; // 0.1
    bool Accepted;
};

void PrintTo(const Binr2Case& c, std::ostream* os) {
    *os << c.Legend;
}

class Binr2FilterTest : public testing::TestWithParam<Binr2Case> {};

// Unlike the BINR test, only acceptance and the two counters are checked here.
TEST_P(Binr2FilterTest, AcceptsOrOnlyCounts) {
    const Binr2Case& c = GetParam();
    SolutionStatistic s;
    PositionStatistics stats;
    Apply(s.Filter, c.Filter);
    const StatisticUpdate u = s.UpdateFromBinr2(Binr2State(Pvt2(c.Status, c.Hdop, c.Vdop)), stats);
    EXPECT_EQ(u.Accepted.has_value(), c.Accepted);
    EXPECT_EQ(s.Texts().N, c.Accepted ? "1" : "0");
    EXPECT_EQ(s.Texts().Nall, "1");
}

// The shift is done on 1u, so each mask is unsigned, like the Status field it is ORed into.
constexpr uint32_t Bit(int n) {
    return 1u << n;
}

// Integer tenths compare exactly, so 15 passes a limit of 1.5 and 16 fails it. DIFF takes bits 3,
// 13 or 19, but not 18. Only3D rejects bits 1 and 2, yet passes bit 5, which the BINR cases
// reject.
INSTANTIATE_TEST_SUITE_P(
    SolutionStatistic, Binr2FilterTest,
    testing::Values(
        Binr2Case{"fresh, no filter", {}, 0x01, 200, 200, true},
        Binr2Case{"status bit 0 clear", {}, Bit(3), 10, 10, false},
        Binr2Case{"HDOP 15 with limit 1.5", {.Hdop = "1.5"}, 0x01, 15, 99, true},
        Binr2Case{"HDOP 16 with limit 1.5", {.Hdop = "1.5"}, 0x01, 16, 1, false},
        Binr2Case{"VDOP 23 with limit 2.3", {.Vdop = "2.3"}, 0x01, 1, 23, true},
        Binr2Case{"VDOP 24 with limit 2.3", {.Vdop = "2.3"}, 0x01, 1, 24, false},
        Binr2Case{"DIFF without a differential bit", {.Diff = true}, 0x01 | Bit(18), 10, 10, false},
        Binr2Case{"DIFF with rtcm", {.Diff = true}, 0x01 | Bit(3), 10, 10, true},
        Binr2Case{"DIFF with dsbas", {.Diff = true}, 0x01 | Bit(13), 10, 10, true},
        Binr2Case{"DIFF with RTK fixed", {.Diff = true}, 0x01 | Bit(19), 10, 10, true},
        Binr2Case{"3D rejects 2D", {.Only3D = true}, 0x01 | Bit(1), 10, 10, false},
        Binr2Case{"3D rejects 1D", {.Only3D = true}, 0x01 | Bit(2), 10, 10, false},
        Binr2Case{"3D passes bit 5", {.Only3D = true}, 0x01 | Bit(5), 10, 10, true}));

// With ExtFlags 0x01, the first three Fine entries refine latitude and longitude in 1e-9 degree
// and height in 1e-4 m. The last three add 1e-4 m/s steps to the north, east and up velocities.
TEST(SolutionStatistic, Binr2ValuesWithTheFineExtension) {
    Binr2Pvt p = Pvt2(0x01);
    p.ExtFlags = 0x01;
    p.Fine = {12, -34, 56, 0, 0, 0, 3, 4, -5};
    SolutionStatistic s;
    PositionStatistics stats;
    const StatisticUpdate u = s.UpdateFromBinr2(Binr2State(p), stats);
    ASSERT_TRUE(u.Accepted);
    EXPECT_EQ(u.Accepted->Protocol, kProtocolBinr2);
    EXPECT_DOUBLE_EQ(u.Accepted->Latitude, (55.75 + 12e-9) * kDegToRad);
    EXPECT_DOUBLE_EQ(u.Accepted->Longitude, (37.6 - 34e-9) * kDegToRad);
    EXPECT_DOUBLE_EQ(u.Accepted->Height, 150.0056);
    // 150.0056 rounds to three decimals as 150.006.
    EXPECT_EQ(s.Texts().Alt, "+0150.006");
    // With one sample, the speed RMS equals the horizontal speed, hypot(3.0003, -3.9996).
    EXPECT_FLOAT_EQ(s.RmsSpeed, static_cast<float>(std::hypot(3.0003, -3.9996)));
    EXPECT_FLOAT_EQ(s.RmsVertSpeed, 0.9995f);
}

// ---- NMEA ---------------------------------------------------------------------------------

std::string Sentence(const std::string& body) {
    // The checksum goes between "*" and the CR LF as two uppercase hex digits. tail holds those
    // five characters and the terminating NUL with room to spare.
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum("$" + body));
    return "$" + body + tail;
}

// Each body must decode to exactly one result with a positive code. On failure the body is
// streamed, so the bad sentence is named, and the ASSERT skips the rest of the list.
void Feed(NmeaReader& r, const std::vector<std::string>& bodies) {
    for (const std::string& body : bodies) {
        const auto results = test::FeedAll(r, test::BytesOf(Sentence(body)));
        ASSERT_EQ(results.size(), 1u) << body;
        ASSERT_GT(results.back().Code, 0) << body;
    }
}

// The position 5545.0000 N, 03736.0000 E is 55 degrees 45 minutes and 37 degrees 36 minutes, the
// same point as the BINR cases. Quality, HDOP and time vary per case, and the time drives the rate
// label.
std::string Gga(const std::string& quality, const std::string& hdop = "1.2",
                const std::string& time = "120000.00") {
    return "GPGGA," + time + ",5545.0000,N,03736.0000,E," + quality + ",08," + hdop +
           ",150.25,M,14.0,M,,";
}

// The default DOP fields stand for PDOP 2.5, HDOP 1.0 and VDOP 3.0 in GSA order. GsaDopTest checks
// both limits against these values, with and without a trailing system id.
std::string Gsa(const std::string& mode, const std::string& dops = "2.5,1.0,3.0") {
    return "GPGSA,A," + mode + ",01,02,03,04,,,,,,,,," + dops;
}

// A valid RMC at 20 degrees 37.7279 minutes south and 87 degrees 4.0848 minutes west, moving at 10
// knots, with mode D in the last field.
const std::string kRmc = "GPRMC,120000.00,A,2037.7279,S,08704.0848,W,010.0,045.5,050324,,,D";

struct NmeaCase {
    const char* Legend;
    FilterSettings Filter;
    std::vector<std::string> Sentences;
    bool Accepted;
    int Type; // of the accepted solution
};

void PrintTo(const NmeaCase& c, std::ostream* os) {
    *os << c.Legend;
}

class NmeaFilterTest : public testing::TestWithParam<NmeaCase> {};

// For NMEA, a taken solution also counts one point in UsedPoints under its type. A rejected one
// leaves UsedPoints empty.
TEST_P(NmeaFilterTest, AcceptsOrOnlyCounts) {
    const NmeaCase& c = GetParam();
    SolutionStatistic s;
    PositionStatistics stats;
    UsedPoints points;
    Apply(s.Filter, c.Filter);
    NmeaReader r;
    Feed(r, c.Sentences);
    const StatisticUpdate u = s.UpdateFromNmea(r, points, stats);
    ASSERT_EQ(u.Accepted.has_value(), c.Accepted);
    EXPECT_EQ(u.PointCounted, c.Accepted);
    EXPECT_EQ(points.Total(), c.Accepted ? 1u : 0u);
    EXPECT_EQ(s.Texts().N, c.Accepted ? "1" : "0");
    EXPECT_EQ(s.Texts().Nall, "1");
    if (c.Accepted) {
        EXPECT_EQ(u.Accepted->Type, c.Type);
        // A solution of type kSolutionNone still adds to Total but to no per-type count, as the
        // RMC case without a mode field shows.
        EXPECT_EQ(points.Count(c.Type), c.Type == kSolutionNone ? 0u : 1u);
    }
}

// The cases show that HDOP 1.21 fails a 1.2 limit and that a missing GSA reads VDOP 0. DIFF takes
// GGA qualities 2, 4 and 5. A GNS mode field decides type and acceptance over GGA's quality: NA
// gives 1, RN 4 and FD 5, while NN rejects. GNS also supplies the HDOP, and Only3D rejects GSA
// mode 2.
INSTANTIATE_TEST_SUITE_P(
    SolutionStatistic, NmeaFilterTest,
    testing::Values(
        NmeaCase{"GGA quality 1", {}, {Gga("1"), Gsa("3")}, true, 1},
        NmeaCase{"GGA quality 0", {}, {Gga("0"), Gsa("3")}, false, 0},
        NmeaCase{"HDOP at the limit", {.Hdop = "1.2"}, {Gga("1", "1.2")}, true, 1},
        NmeaCase{"HDOP over the limit", {.Hdop = "1.1"}, {Gga("1", "1.2")}, false, 0},
        NmeaCase{"HDOP text of two places", {.Hdop = "1.2"}, {Gga("1", "1.21")}, false, 0},
        NmeaCase{"VDOP from the last GSA field", {.Vdop = "2.9"}, {Gga("1"), Gsa("3")}, false, 0},
        NmeaCase{"no GSA reads VDOP 0", {.Vdop = "0.1"}, {Gga("1")}, true, 1},
        NmeaCase{"DIFF rejects 3D", {.Diff = true}, {Gga("1")}, false, 0},
        NmeaCase{"DIFF takes 3Ddiff", {.Diff = true}, {Gga("2")}, true, 2},
        NmeaCase{"DIFF takes Fix", {.Diff = true}, {Gga("4")}, true, 4},
        NmeaCase{"DIFF takes Float", {.Diff = true}, {Gga("5")}, true, 5},
        NmeaCase{"OBS rejects Estimated", {}, {Gga("6")}, false, 0},
        NmeaCase{"no OBS takes Estimated", {.Obs = false}, {Gga("6")}, true, 6},
        NmeaCase{"3D rejects GSA mode 2", {.Only3D = true}, {Gga("1"), Gsa("2")}, false, 0},
        NmeaCase{"3D takes GSA mode 1", {.Only3D = true}, {Gga("1"), Gsa("1")}, true, 1},
        NmeaCase{"GNS mode NA",
                 {},
                 {Gga("0"), "GNGNS,120000.00,5545.0,N,03736.0,E,NA,08,1.0,151.0"},
                 true,
                 1},
        NmeaCase{
            "GNS mode RN", {}, {"GNGNS,120000.00,5545.0,N,03736.0,E,RN,08,1.0,151.0"}, true, 4},
        NmeaCase{
            "GNS mode FD", {}, {"GNGNS,120000.00,5545.0,N,03736.0,E,FD,08,1.0,151.0"}, true, 5},
        NmeaCase{"GNS mode NN",
                 {},
                 {Gga("1"), "GNGNS,120000.00,5545.0,N,03736.0,E,NN,08,1.0,151.0"},
                 false,
                 0},
        NmeaCase{"GNS HDOP, not GGA's",
                 {.Hdop = "1.0"},
                 {Gga("1", "0.5"), "GNGNS,120000.00,5545.0,N,03736.0,E,AA,08,1.1,151.0"},
                 false,
                 0},
        NmeaCase{"RMC alone: DIFF rejects its type 1", {.Diff = true}, {kRmc}, false, 0},
        NmeaCase{
            "RMC alone: V is no solution", {}, {"GPRMC,120000.00,V,,,,,,,050324,,,N"}, false, 0},
        NmeaCase{"RMC alone: mode D counted as 3Ddiff", {}, {kRmc}, true, 2},
        NmeaCase{"RMC without a mode field: type 0, taken",
                 {},
                 {"GPRMC,120000.00,A,2037.7279,S,08704.0848,W,010.0,045.5,050324,,"},
                 true,
                 0}));

// The RMC-only HDOP comes from GSA's HDOP field; both DOPs skip the NMEA 4.1 system id.
struct GsaCase {
    const char* Legend;
    std::string GsaBody;
    FilterSettings Filter;
    bool Accepted;
};

void PrintTo(const GsaCase& c, std::ostream* os) {
    *os << c.Legend;
}

class GsaDopTest : public testing::TestWithParam<GsaCase> {};

// The GSA precedes the RMC, and a single update then reads both. Only acceptance is checked.
TEST_P(GsaDopTest, RmcOnlyLimits) {
    const GsaCase& c = GetParam();
    SolutionStatistic s;
    PositionStatistics stats;
    UsedPoints points;
    Apply(s.Filter, c.Filter);
    NmeaReader r;
    Feed(r, {c.GsaBody, kRmc});
    EXPECT_EQ(s.UpdateFromNmea(r, points, stats).Accepted.has_value(), c.Accepted);
}

// With the default GSA, HDOP 1.0 and VDOP 3.0 pass limits equal to them and fail limits of 0.9 and
// 2.9. A trailing system id of 1 or 4 leaves both DOPs read from the same fields.
INSTANTIATE_TEST_SUITE_P(
    SolutionStatistic, GsaDopTest,
    testing::Values(
        GsaCase{"HDOP field at the limit", Gsa("3"), {.Hdop = "1.0"}, true},
        GsaCase{"HDOP field over the limit", Gsa("3"), {.Hdop = "0.9"}, false},
        GsaCase{"VDOP field at the limit", Gsa("3"), {.Vdop = "3.0"}, true},
        GsaCase{"VDOP field over the limit", Gsa("3"), {.Vdop = "2.9"}, false},
        GsaCase{"4.1: VDOP before the id", Gsa("3", "2.5,1.0,3.0,1"), {.Vdop = "2.9"}, false},
        GsaCase{"4.1: VDOP at the limit", Gsa("3", "2.5,1.0,3.0,1"), {.Vdop = "3.0"}, true},
        GsaCase{"4.1: HDOP over the limit", Gsa("3", "2.5,1.0,3.0,1"), {.Hdop = "0.9"}, false},
        GsaCase{"4.1: HDOP at the limit", Gsa("3", "2.5,1.0,3.0,4"), {.Hdop = "1.0"}, true}));

// An RMC alone gives position, speed and type but no height, so the statistic leaves height out.
TEST(SolutionStatistic, RmcOnlyKeepsTheHeightOutOfTheStatistic) {
    SolutionStatistic s;
    PositionStatistics stats;
    UsedPoints points;
    NmeaReader r;
    Feed(r, {kRmc});
    StatisticUpdate u = s.UpdateFromNmea(r, points, stats);
    ASSERT_TRUE(u.Accepted);
    EXPECT_FALSE(u.Accepted->HasHeight);
    // South and west turn negative, and the minutes are divided by 60 and added to the degrees.
    EXPECT_DOUBLE_EQ(u.Accepted->Latitude, -(20 + 37.7279 / 60) * kDegToRad);
    EXPECT_DOUBLE_EQ(u.Accepted->Longitude, -(87 + 4.0848 / 60) * kDegToRad);
    EXPECT_EQ(s.Texts().RmsV, "5.144"); // 10 knots

    // The second RMC lies 0.01 minute further south, at zero speed, with mode A.
    Feed(r, {"GPRMC,120001.00,A,2037.7379,S,08704.0848,W,000.0,045.5,050324,,,A"});
    u = s.UpdateFromNmea(r, points, stats);
    EXPECT_EQ(s.Texts().N, "2");
    // With no height in the statistic, the altitude label stays at zero.
    EXPECT_EQ(s.Texts().Alt, "+0000.000");
    EXPECT_EQ(s.Texts().RmsH, "0.000");
    EXPECT_NE(s.Texts().Rms2D, "0.000");
    EXPECT_GT(s.Rms2D, 5.0); // 0.01 minute of latitude is about 18.5 m
    // Mode D of the first RMC counts as 3Ddiff, and mode A of the second counts as 3D.
    EXPECT_EQ(points.Count(kSolution3DDiff), 1u);
    EXPECT_EQ(points.Count(kSolution3D), 1u);
}

// GGA quality 4 is present, but position and height come from the GNS sentence, whose mode AR is
// taken.
TEST(SolutionStatistic, GnsGivesPositionAndHeight) {
    SolutionStatistic s;
    PositionStatistics stats;
    UsedPoints points;
    NmeaReader r;
    Feed(r, {Gga("4"), "GNGNS,120000.00,0130.0000,S,00000.0000,W,AR,08,1.0,-12.5"});
    const StatisticUpdate u = s.UpdateFromNmea(r, points, stats);
    ASSERT_TRUE(u.Accepted);
    // 01 degree 30 minutes south is -1.5 degrees.
    EXPECT_DOUBLE_EQ(u.Accepted->Latitude, -1.5 * kDegToRad);
    // Zero longitude on the W side compares equal to 0.0 whatever its sign.
    EXPECT_EQ(u.Accepted->Longitude, 0.0);
    EXPECT_DOUBLE_EQ(u.Accepted->Height, -12.5);
    // A negative height keeps four integer digits after the minus sign.
    EXPECT_EQ(s.Texts().Alt, "-0012.500");
}

// A Float solution excluded in UsedPoints is counted there but not taken. It moves neither N,
// Nall, the rate nor the PositionStatistics.
TEST(SolutionStatistic, TypeExcludedByUsedPointsChangesNeitherNNorNall) {
    SolutionStatistic s;
    PositionStatistics stats;
    UsedPoints points;
    // Excluding only kSolutionFloat lets the quality 1 solution through, while the quality 5 one
    // is dropped.
    points.SetTypeIncluded(kSolutionFloat, false);
    NmeaReader r;
    Feed(r, {Gga("1", "1.2", "120000.80")});
    s.UpdateFromNmea(r, points, stats);
    // The 0.2 s between 120000.80 and 120001.00 would read 5 Hz if this solution fed the rate.
    Feed(r, {Gga("5", "1.2", "120001.00")});
    const StatisticUpdate u = s.UpdateFromNmea(r, points, stats);
    EXPECT_FALSE(u.Accepted);
    EXPECT_TRUE(u.PointCounted);
    EXPECT_EQ(points.Count(kSolutionFloat), 1u);
    EXPECT_EQ(points.Total(), 2u);
    EXPECT_EQ(s.Texts().N, "1");
    EXPECT_EQ(s.Texts().Nall, "1");
    EXPECT_EQ(s.Texts().Freq, "1 Hz"); // the rate of the first solution stays
    EXPECT_EQ(stats.Count(), 1);
}

struct RateCase {
    const char* First;
    const char* Second;
    const char* Freq;
};

// The rate comes from the interval between the last two GGA times, whether the solutions are taken
// (quality 1) or rejected (quality 0), though the statistic is updated only once. 0.2 s gives 5
// Hz, 0.3 s gives 3 Hz, 1 s gives 1 Hz, and equal times give 0 Hz.
TEST(SolutionStatistic, RateFollowsTheIntervalOfTakenAndRejectedSolutions) {
    const RateCase cases[] = {{"120000.00", "120000.20", "5 Hz"},
                              {"120000.00", "120000.30", "3 Hz"},
                              {"120000.00", "120001.00", "1 Hz"},
                              {"120000.00", "120000.00", "0 Hz"}};
    for (const RateCase& c : cases) {
        for (const char* quality : {"1", "0"}) {
            SolutionStatistic s;
            PositionStatistics stats;
            UsedPoints points;
            NmeaReader r;
            Feed(r, {Gga(quality, "1.2", c.First), Gga(quality, "1.2", c.Second)});
            s.UpdateFromNmea(r, points, stats);
            EXPECT_EQ(s.Texts().Freq, c.Freq) << c.Second << " quality " << quality;
        }
    }
}

// Two solutions 500 ms apart set a 2 Hz rate and a mean latitude. Reset must clear the labels, the
// counters and the PositionStatistics, baseline fields included, yet keep the rate and MeanLat.
TEST(SolutionStatistic, ResetClearsLabelsAndStatisticButKeepsRateAndFields) {
    SolutionStatistic s;
    PositionStatistics stats;
    BinrDecoder d;
    FeedBinr(d, Pvt(0x01), 1.0f, 1.0f, 0x80);
    FeedBinr(d, Pvt(0x01, 45296500.0), 1.0f, 1.0f, 0x80);
    s.UpdateFromBinr(d, stats);
    // The baseline fields are set by hand so that Reset can be seen to zero them.
    stats.BaseLineMean = 7.0;
    stats.BaseLineCount = 3;

    s.Reset(stats);
    const StatisticTexts& t = s.Texts();
    EXPECT_EQ(t.Lat, FormatLatitude(0));
    EXPECT_EQ(t.Lon, FormatLongitude(0));
    EXPECT_EQ(t.Alt, "+0000.000");
    for (const std::string* text : {&t.Rms2D, &t.RmsH, &t.RmsV})
        EXPECT_EQ(*text, "0.000");
    for (const std::string* text : {&t.N, &t.Nall, &t.Nanom})
        EXPECT_EQ(*text, "0");
    EXPECT_EQ(t.Freq, "2 Hz");
    EXPECT_EQ(stats.Count(), 0);
    EXPECT_EQ(stats.BaseLineCount, 0);
    EXPECT_EQ(stats.BaseLineMean, 0.0);
    EXPECT_DOUBLE_EQ(s.MeanLat, 55.75 * kDegToRad);

    // Counting starts again from the reset.
    FeedBinr(d, Pvt(0x01, 45297000.0));
    const StatisticUpdate u = s.UpdateFromBinr(d, stats);
    EXPECT_EQ(s.Texts().N, "1");
    EXPECT_EQ(s.Texts().Nall, "1");
    EXPECT_EQ(s.Texts().Nanom, "0");
}

// With no limit text set, any HDOP passes. A limit admits a value equal to it and rejects NaN, and
// "0.0" removes the limit again.
TEST(StatisticFilter, LimitTexts) {
    StatisticFilter f;
    EXPECT_TRUE(f.HdopPasses(99.0));
    f.SetHdopLimitText("0.5");
    EXPECT_TRUE(f.HdopPasses(0.5));
    EXPECT_FALSE(f.HdopPasses(0.51));
    EXPECT_FALSE(f.HdopPasses(std::nan("")));
    f.SetHdopLimitText("0.0");
    EXPECT_TRUE(f.HdopPasses(99.0));
    // An edit emptied down to its point limits nothing.
    f.SetVdopLimitText(".");
    EXPECT_TRUE(f.VdopPasses(99.0));
    // Unlike "0.0", the text "0." sets a limit that rejects 0.1, and the getter returns the text
    // exactly as it was set.
    f.SetVdopLimitText("0.");
    EXPECT_FALSE(f.VdopPasses(0.1));
    EXPECT_EQ(f.VdopLimitText(), "0.");
}

} // namespace
} // namespace veltrano
