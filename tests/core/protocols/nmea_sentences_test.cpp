// The NMEA sentences generated from BINR and BINR2 stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/geo/units.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/nmea_sentences.h"

namespace veltrano {
namespace {

// Wraps the body in a whole BINR frame and hands it to the decoder one byte at a time, as a serial
// stream would arrive, so every Append function below reads from a decoder that has parsed a real
// frame.
void FeedBinr(BinrDecoder& d, uint8_t id, const Bytes& body) {
    Bytes frame;
    AppendBinrFrame(frame, id, body, true);
    for (const uint8_t b : frame)
        d.FeedByte(b);
}

void FeedBinr2(Binr2Decoder& d, const Bytes& payload) {
    Bytes frame;
    AppendBinr2Frame(frame, payload);
    for (const uint8_t b : frame)
        d.FeedByte(b);
}

// Splits the first sentence of the text into its comma fields, with the address (such as GPGGA) at
// index 0; the body ends at the first '*', so the later sentences of a multi-sentence text are
// ignored.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::string body = line.substr(1, line.find('*') - 1);
    std::stringstream s(body);
    std::string f;
    while (std::getline(s, f, ','))
        out.push_back(f);
    // getline yields no field after a trailing comma, so "$A,B,*" would give only A and B; this
    // adds the empty last field that the sentence really has.
    if (!body.empty() && body.back() == ',') out.push_back("");
    return out;
}

// Every line: '$', the XOR of the characters between '$' and '*' in upper-case hex, CR LF.
void ExpectWellFormed(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unterminated: " << text.substr(start);
        const std::string line = text.substr(start, end - start);
        ASSERT_EQ(line[0], '$');
        const size_t star = line.find('*');
        // Exactly two characters must follow '*', the checksum digits.
        ASSERT_EQ(star + 3, line.size()) << line;
        uint8_t sum = 0;
        for (size_t i = 1; i < star; ++i)
            sum ^= static_cast<uint8_t>(line[i]);
        char hex[3];
        // "%02X" gives two upper-case digits, so a sum of 0x0A must read "0A"; the third byte of
        // the buffer holds the terminator.
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_EQ(line.substr(star + 1), hex) << line;
        start = end + 2;
    }
}

BinrPvt Pvt(double latDeg, double lonDeg, double timeOfWeekMs, uint8_t status) {
    BinrPvt p;
    p.Latitude = latDeg * kDegToRad;
    p.Longitude = lonDeg * kDegToRad;
    p.Height = 123.45;
    p.RmsError = 2.25f;
    p.TimeOfWeek = timeOfWeekMs;
    p.Week = 1000;
    p.VelNorth = 0.0;
    p.VelEast = -1.0;
    p.Status = status;
    return p;
}

TEST(NmeaSentencesTest, BinrSolutionSentences) {
    BinrDecoder d;
    FeedBinr(d, kBinrDopMessage, EncodeBinrDop({5, 3, 0.94f, 1.56f}));
    // Monday 12:34:56 in week 1000 (Sunday 21 October 2018).
    FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(Pvt(-33.5, 7.25, (86400 + 45296) * 1000.0, 0x09)));
    std::string text;
    AppendBinrGga(text, d);
    AppendBinrRmc(text, d);
    AppendBinrRms(text, d);
    ExpectWellFormed(text);
    EXPECT_EQ(text.substr(0, text.find('*')),
              "$GPGGA,123456.000,3330.00000,S,00715.00000,E,2,8,0.9,123.5,M,,M,,");
    // The text holds GGA, RMC and RMS in sequence, so the RMC is located by its address.
    const std::string rmc = text.substr(text.find("$GPRMC"));
    EXPECT_EQ(rmc.substr(0, rmc.find('*')),
              "$GPRMC,123456.000,A,3330.00000,S,00715.00000,E,001.9,270.0,221018,,,D");
    EXPECT_NE(text.find("$PORZD,A,2.2*"), std::string::npos) << text; // 2.25 rounds to even
}

// Minutes that round up to 60 at five decimals carry into the degrees, as seconds of the time
// carry into the minutes: 55.99999999 degrees is 5600.00000, never 5560.00000.
TEST(NmeaSentencesTest, AnglesNeverPrintSixtyMinutes) {
    const struct {
        double Lat, Lon;
        const char* Expected;
    } kCases[] = {
        {55.99999999, 37.0, "5600.00000,N,03700.00000,E"},
        {-55.99999999, -179.999999999, "5600.00000,S,18000.00000,W"},
        {55.999999, 0.5, "5559.99994,N,00030.00000,E"},
        {0.0, 0.0, "0000.00000,N,00000.00000,E"},
    };
    // 55.999999 degrees has 0.999999 * 60 = 59.99994 minutes, which still fits in five decimals,
    // so no carry happens. -179.999999999 carries all the way up to 18000.00000,W.
    for (const auto& c : kCases) {
        BinrDecoder d;
        FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(Pvt(c.Lat, c.Lon, 45296000.0, 0x09)));
        std::string text;
        AppendBinrGga(text, d);
        EXPECT_EQ(Fields(text)[2] + "," + Fields(text)[3] + "," + Fields(text)[4] + "," +
                      Fields(text)[5],
                  c.Expected)
            << text;
    }
}

// Status 0x00 is the no-fix row: quality 0, RMC validity V, mode N and GSA fix mode 1. 0x01 and
// 0x03 differ only in the GSA fix mode, 3 against 2.
TEST(NmeaSentencesTest, StatusGivesQualityValidityAndMode) {
    struct Row {
        uint8_t Status;
        std::string Quality, Validity, Mode, FixMode;
    };
    const Row rows[] = {{0x09, "2", "A", "D", "3"},
                        {0x01, "1", "A", "A", "3"},
                        {0x00, "0", "V", "N", "1"},
                        {0x03, "1", "A", "A", "2"}};
    for (const Row& r : rows) {
        BinrDecoder d;
        FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(Pvt(10, 20, 1000, r.Status)));
        std::string gga, rmc, gsa, rms;
        AppendBinrGga(gga, d);
        AppendBinrRmc(rmc, d);
        AppendBinrGsa(gsa, d);
        AppendBinrRms(rms, d);
        EXPECT_EQ(Fields(gga)[6], r.Quality) << int(r.Status);
        EXPECT_EQ(Fields(rmc)[2], r.Validity) << int(r.Status);
        // The mode indicator is the last field of the RMC.
        EXPECT_EQ(Fields(rmc).back(), r.Mode) << int(r.Status);
        EXPECT_EQ(Fields(gsa)[2], r.FixMode) << int(r.Status);
        // The RMS sentence repeats the RMC validity letter in its first field.
        EXPECT_EQ(Fields(rms)[1], r.Validity) << int(r.Status);
    }
}

// A whole-millisecond time prints exactly; a time just below a whole minute never reads 60.
TEST(NmeaSentencesTest, BinrTimeIsRoundedOnceToWholeMilliseconds) {
    struct Row {
        double TimeOfWeekMs;
        const char* Time;
    };
    // 59999.4 ms rounds to 59999 and prints 000059.999. 59999.6 ms rounds to 60000 and prints
    // 000100.000. 86399999.7 ms rounds to a whole day and wraps to 000000.000. 604799999 ms is six
    // days plus 86399999 ms, so it prints 235959.999.
    const Row rows[] = {
        {1001, "000001.001"},      {1003, "000001.003"},
        {45296123, "123456.123"},  {59999.4, "000059.999"},
        {59999.6, "000100.000"},   {86399999.7, "000000.000"},
        {604799999, "235959.999"}, {3 * 86400000.0 + 7 * 1000 + 5, "000007.005"},
    };
    for (const Row& r : rows) {
        BinrDecoder d;
        FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(Pvt(1, 1, r.TimeOfWeekMs, 1)));
        std::string gga;
        AppendBinrGga(gga, d);
        EXPECT_EQ(Fields(gga)[1], r.Time) << r.TimeOfWeekMs;
    }
}

// With week -1, field 9 of the RMC, the date, is left empty while the rest of the sentence is
// still written.
TEST(NmeaSentencesTest, UnknownWeekLeavesDateEmpty) {
    BinrDecoder d;
    BinrPvt p = Pvt(1, 1, 1000, 1);
    p.Week = -1;
    FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(p));
    std::string rmc;
    AppendBinrRmc(rmc, d);
    EXPECT_EQ(Fields(rmc)[9], "");
}

TEST(NmeaSentencesTest, GsaListsUsedSatellitesThenEmptyFields) {
    BinrDecoder d;
    FeedBinr(d, kBinrPvtMessage, EncodeBinrPvt(Pvt(1, 1, 1000, 1)));
    BinrPvtStatus status;
    // Bits 0, 1, 4 and 31 are set, and bit n stands for PRN n+1.
    status.GpsUsedMask = 0x80000013u; // 1, 2, 5, 32
    status.GlonassUsedMask = 0x4u;    // slot 3 -> 67
    FeedBinr(d, kBinrPvtStatusMessage, EncodeBinrPvtStatus(status));
    std::string gsa;
    AppendBinrGsa(gsa, d);
    std::vector<std::string> f = Fields(gsa);
    // The total field count is fixed at 30, whatever the masks hold; the used PRNs fill the fields
    // from index 3 in ascending order, GPS before GLONASS.
    ASSERT_EQ(f.size(), 3u + 24 + 1 + 2);
    EXPECT_EQ(std::vector<std::string>(f.begin() + 3, f.begin() + 8),
              (std::vector<std::string>{"1", "2", "5", "32", "67"}));
    for (size_t i = 8; i < 28; ++i)
        EXPECT_EQ(f[i], "") << i;

    // A default-constructed status, fed after the first one, must leave no satellite listed. This
    // checks that the newer status replaces the older lists rather than adding to them.
    FeedBinr(d, kBinrPvtStatusMessage, EncodeBinrPvtStatus(BinrPvtStatus{}));
    gsa.clear();
    AppendBinrGsa(gsa, d);
    f = Fields(gsa);
    ASSERT_EQ(f.size(), 30u);
    for (size_t i = 3; i < 28; ++i)
        EXPECT_EQ(f[i], "") << i;
}

// Nine satellites make three sentences of four, four and one. Each item is system, number,
// elevation, azimuth and SNR; {2, 3, 5, 7, 33} prints as "67,05,007,33", with the elevation in two
// digits and the azimuth in three. The items keep their list order.
TEST(NmeaSentencesTest, GsvGroupsFourSatellitesAndNumbersBySystem) {
    BinrSatellites list;
    list.Count = 9;
    for (int i = 0; i < 9; ++i)
        list.Items[i] = {1, static_cast<uint8_t>(i + 1), 45, 180, 40};
    list.Items[0] = {2, 3, 5, 7, 33};      // GLONASS 3 -> 67
    list.Items[1] = {4, 124, 30, 200, 41}; // SBAS 124 -> 37
    list.Items[2] = {8, 11, 60, 90, 45};   // Galileo 11 -> 161
    BinrDecoder d;
    FeedBinr(d, kBinrSatellitesMessage, EncodeBinrSatellites(list));
    std::string gsv;
    AppendBinrGsv(gsv, d);
    ExpectWellFormed(gsv);
    std::vector<std::string> lines;
    std::stringstream s(gsv);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('*')),
              "$GPGSV,3,1,9,67,05,007,33,37,30,200,41,161,60,090,45,04,45,180,40");
    // Four header fields (address, count, index, total) plus four fields for each of four
    // satellites.
    EXPECT_EQ(Fields(lines[1]).size(), 4u + 16);
    EXPECT_EQ(lines[2].substr(0, lines[2].find('*')), "$GPGSV,3,3,9,09,45,180,40");

    BinrDecoder none;
    // An empty satellite list produces no GSV text at all, not even a header sentence.
    FeedBinr(none, kBinrSatellitesMessage, {});
    gsv.clear();
    AppendBinrGsv(gsv, none);
    EXPECT_EQ(gsv, "");
}

TEST(NmeaSentencesTest, BinrVersion) {
    BinrDecoder d;
    FeedBinr(d, kBinrVersionMessage, EncodeBinrVersion("ZRK24 01.23 x"));
    std::string v;
    AppendBinrVersion(v, d);
    ExpectWellFormed(v);
    // characters 1-5 of the body, then body bytes 7, 8, 10, 11
    EXPECT_EQ(v.substr(0, v.find('*')), "$ALVER,ZRK,ZRK24,0123");
}

// The angles are in units of 1e-7 degree, so 557500000 is 55.75. Height and geoid separation are
// in centimetres: 20000 gives 200 m and 1500 gives 15 m. RmsLat 30 and RmsLon 40 combine as
// sqrt(30*30 + 40*40) = 50, which prints as 5.0 in the RMS sentence. Hdop 9 prints as 0.9, and 7
// GPS plus 5 GLONASS satellites give 12. VelNorth 100 gives speed 001.9 on course 000.0.
Binr2Pvt Pvt2() {
    Binr2Pvt p;
    p.TimeOfWeek = 1000;
    p.Latitude = 557500000;   // 55.75 degrees
    p.Longitude = -376000000; // 37.6 degrees west
    p.Height = 20000;
    p.GeoidSeparation = 1500;
    p.RmsLat = 30;
    p.RmsLon = 40;
    p.VelNorth = 100;
    p.VelEast = 0;
    p.Hdop = 9;
    p.Vdop = 15;
    p.Status = 0x01;
    p.GpsUsed = 7;
    p.GlonassUsed = 5;
    p.ExtFlags = 0x01;
    p.Fine = {50, -50, 25, 0, 0, 0, 0, 0, 0};
    return p;
}

TEST(NmeaSentencesTest, Binr2SolutionSentences) {
    Binr2Decoder d;
    FeedBinr2(d, EncodeBinr2Pvt(Pvt2()));
    // The first field of the time message marks the date as valid;
    // Binr2WithoutValidTimeHasEmptyDate sets it to 0. The printed time 08:07:06.543 and the date
    // 090324 come from this message, not from the PVT's TimeOfWeek.
    FeedBinr2(d, EncodeBinr2Time({1, 2024, 3, 9, 8, 7, 6, 543}));
    Binr2SatMasks masks;
    masks.UsedFlags = 0x02; // GPS only: the GLONASS mask is not listed
    // Mask 0x5 has bits 0 and 2 set, which list PRNs 1 and 3.
    masks.GpsUsedMask = 0x5;
    masks.GlonassUsedMask = 0x1;
    FeedBinr2(d, EncodeBinr2SatMasks(masks, std::nullopt));
    std::string text;
    AppendBinr2Gga(text, d);
    AppendBinr2Rmc(text, d);
    AppendBinr2Gsa(text, d);
    AppendBinr2Rms(text, d);
    ExpectWellFormed(text);
    std::stringstream s(text);
    std::string gga, rmc, gsa, rms;
    std::getline(s, gga);
    std::getline(s, rmc);
    std::getline(s, gsa);
    std::getline(s, rms);
    // 55.75 + 50e-9 degrees; height (200 - 15) m + 25e-4 m; geoid 15 m
    EXPECT_EQ(gga.substr(0, gga.find('*')),
              "$GPGGA,080706.543,5545.00000,N,03736.00000,W,1,12,0.9,185.0,M,15.0,M,,");
    EXPECT_EQ(rmc.substr(0, rmc.find('*')),
              "$GPRMC,080706.543,A,5545.00000,N,03736.00000,W,001.9,000.0,090324,,,A");
    EXPECT_EQ(Fields(gsa)[3], "1");
    EXPECT_EQ(Fields(gsa)[4], "3");
    EXPECT_EQ(Fields(gsa)[5], "");
    EXPECT_EQ(rms.substr(0, rms.find('*')), "$PORZD,A,5.0");
}

TEST(NmeaSentencesTest, Binr2WithoutValidTimeHasEmptyDate) {
    Binr2Decoder d;
    FeedBinr2(d, EncodeBinr2Pvt(Pvt2()));
    FeedBinr2(d, EncodeBinr2Time({0, 2024, 3, 9, 8, 7, 6, 543}));
    std::string rmc;
    AppendBinr2Rmc(rmc, d);
    // With the date empty, the RMC reads course, empty date, two further empty fields, and then
    // mode A.
    EXPECT_NE(rmc.find(",000.0,,,,A*"), std::string::npos) << rmc;
}

TEST(NmeaSentencesTest, Binr2GsvNumbersAndVersion) {
    Binr2Satellites list;
    list.Count = 4;
    // Elevation, azimuth and SNR arrive in tenths and print without the tenth: 455 reads 45, 1234
    // reads 123, 415 reads 41. GLONASS 3 prints as 67, SBAS 124 as 37, and Galileo 11 as 161.
    list.Items[0] = {1, 3, 455, 1234, 415, {}};   // GLONASS +64
    list.Items[1] = {3, 124, 300, 2000, 400, {}}; // SBAS -87
    list.Items[2] = {4, 11, 600, 900, 450, {}};   // Galileo +150
    list.Items[3] = {0x0A, 5, 100, 100, 300, {}}; // GPS second band: whole byte is not 2
    Binr2Decoder d;
    FeedBinr2(d, EncodeBinr2Satellites(list));
    std::string gsv;
    AppendBinr2Gsv(gsv, d);
    ExpectWellFormed(gsv);
    EXPECT_EQ(gsv.substr(0, gsv.find('*')),
              "$GPGSV,1,1,4,67,45,123,41,37,30,200,40,161,60,090,45,05,10,010,30");

    Binr2Version v;
    // The names are fixed-size character arrays, so snprintf bounds each copy by the array's size.
    // The VER sentence joins major and minor into "0317".
    std::snprintf(v.DeviceName.data(), v.DeviceName.size(), "ZRK2");
    std::snprintf(v.VersionMajor.data(), v.VersionMajor.size(), "03");
    std::snprintf(v.VersionMinor.data(), v.VersionMinor.size(), "17");
    FeedBinr2(d, EncodeBinr2Version(v));
    std::string version;
    AppendBinr2Version(version, d);
    EXPECT_EQ(version.substr(0, version.find('*')), "$ALVER,ZRK,ZRK2,0317");
}

} // namespace
} // namespace veltrano
