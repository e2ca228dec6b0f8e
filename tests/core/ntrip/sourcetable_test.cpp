// Sourcetables, distances, the GGA upload and the reconnect waits.
#include <gtest/gtest.h>

#include <string>

#include "core/ntrip/gga_upload.h"
#include "core/ntrip/reconnect_backoff.h"
#include "core/ntrip/sourcetable.h"

namespace veltrano {
namespace {

const char kTable[] =
    "CAS;caster.example.org;2101;Example;Op;0;DEU;50.00;8.00;0.0.0.0;0;http://x\r\n"
    "NET;NETA;Op;B;N;http://x;http://y;mail@x;none\r\n"
    "STR;FAR;Faraway;RTCM 3.2;1005(10),1077(1);2;GPS+GLO;NETA;AUS;-33.87;151.21;0;0;"
    "Gen;none;B;N;9600;misc;with;semicolons\r\n"
    "STR;NEAR;Nearby;RTCM 3.3;1005(5);2;GPS+GAL;NETA;DEU;52.52;13.40;1;1;Gen2;none;N;Y;4800;\r\n"
    "STR;NOPOS;Unknown;RTCM 3;;1;GPS;NETA;DEU;;;0;0;G;none;N;N;0;\r\n"
    "STR;;broken\r\n"
    "STR;MID;Middle;RTCM 3.2;;2;GPS;NETA;ITA;41.90;12.50;0;0;G;none;D;N;2400;x\r\n"
    "ENDSOURCETABLE\r\n"
    "STR;AFTER;ignored\r\n";

TEST(SourcetableTest, ReadsStreamRecords) {
    const Sourcetable t = ParseSourcetable(kTable);
    EXPECT_TRUE(t.Complete);
    ASSERT_EQ(t.Streams.size(), 4U);
    const SourcetableStream& far = t.Streams[0];
    EXPECT_EQ(far.Mountpoint, "FAR");
    EXPECT_EQ(far.Identifier, "Faraway");
    EXPECT_EQ(far.Format, "RTCM 3.2");
    EXPECT_EQ(far.FormatDetails, "1005(10),1077(1)");
    EXPECT_EQ(far.Carrier, 2);
    EXPECT_EQ(far.NavSystem, "GPS+GLO");
    EXPECT_EQ(far.Network, "NETA");
    EXPECT_EQ(far.Country, "AUS");
    EXPECT_TRUE(far.HasPosition);
    EXPECT_DOUBLE_EQ(far.Latitude, -33.87);
    EXPECT_DOUBLE_EQ(far.Longitude, 151.21);
    EXPECT_FALSE(far.Nmea);
    EXPECT_EQ(far.Solution, 0);
    EXPECT_EQ(far.Generator, "Gen");
    EXPECT_EQ(far.Compression, "none");
    EXPECT_EQ(far.Authentication, 'B');
    EXPECT_FALSE(far.Fee);
    EXPECT_EQ(far.Bitrate, 9600);
    EXPECT_EQ(far.Misc, "misc;with;semicolons");
    const SourcetableStream& near = t.Streams[1];
    EXPECT_TRUE(near.Nmea);
    EXPECT_EQ(near.Solution, 1);
    EXPECT_TRUE(near.Fee);
    EXPECT_FALSE(t.Streams[2].HasPosition);

    EXPECT_FALSE(ParseSourcetable("STR;A;B\nSTR;C;D").Complete); // cut short
    EXPECT_EQ(ParseSourcetable("STR;A;B\nSTR;C;D").Streams.size(), 2U);
}

TEST(SourcetableTest, NearestFirstAndPositionlessLast) {
    std::vector<SourcetableStream> streams = ParseSourcetable(kTable).Streams;
    SortNearestFirst(streams, 48.14, 11.58); // near Munich
    std::vector<std::string> order;
    for (const SourcetableStream& s : streams)
        order.push_back(s.Mountpoint);
    EXPECT_EQ(order, (std::vector<std::string>{"NEAR", "MID", "FAR", "NOPOS"}));
    SortNearestFirst(streams, -34.0, 151.0);
    EXPECT_EQ(streams.front().Mountpoint, "FAR");
}

// The window's list: nearest first with the distance, and without a rover in table order with
// none; hemispheres named, the NMEA flag spelled out.
TEST(SourcetableTest, RowsForTheList) {
    const Sourcetable table = ParseSourcetable(kTable);
    const std::vector<SourcetableRow> near = SourcetableRows(table, RoverDegrees{52.50, 13.40});
    ASSERT_EQ(near.size(), 4u);
    EXPECT_EQ(near[0].Mountpoint, "NEAR");
    EXPECT_EQ(near[0].Identifier, "Nearby");
    EXPECT_EQ(near[0].Format, "RTCM 3.3");
    EXPECT_EQ(near[0].Position, "52.52 N 13.40 E");
    EXPECT_EQ(near[0].Nmea, "yes");
    EXPECT_EQ(near[0].Distance, "2.2 km");
    EXPECT_EQ(near[2].Mountpoint, "FAR");
    EXPECT_EQ(near[2].Position, "33.87 S 151.21 E");
    EXPECT_EQ(near[2].Nmea, "no");
    EXPECT_EQ(near[3].Mountpoint, "NOPOS");
    EXPECT_EQ(near[3].Position, "");
    EXPECT_EQ(near[3].Distance, "");

    const std::vector<SourcetableRow> plain = SourcetableRows(table, std::nullopt);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].Mountpoint, "FAR");
    EXPECT_EQ(plain[0].Distance, "");
}

TEST(GreatCircleTest, KnownDistances) {
    const double kR = 6371.0088;
    const double kPi = 3.14159265358979323846;
    const struct {
        double Lat1, Lon1, Lat2, Lon2, Km;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {90, 0, -90, 0, kPi * kR},
        {0, 0, 0, 180, kPi * kR},
        {0, 179.5, 0, -179.5, kPi * kR / 180}, // across the date line
        {10, 20, 11, 20, kPi * kR / 180},
        {60, 0, 60, 1, 55.5970}, // a degree of longitude at 60 degrees, by the spherical law
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GreatCircleKm(c.Lat1, c.Lon1, c.Lat2, c.Lon2), c.Km, 0.001)
            << c.Lat1 << "," << c.Lon1 << " " << c.Lat2 << "," << c.Lon2;
}

std::string ChecksumOf(const std::string& sentence) {
    unsigned sum = 0;
    for (size_t i = 1; i < sentence.find('*'); ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return hex;
}

TEST(GgaUploadTest, SentencesForPositionsAndTimes) {
    const struct {
        double Lat, Lon, Alt, Seconds;
        const char* Body; // without checksum
    } cases[] = {
        {52.5, 13.25, 34.56, 45296.789,
         "$GPGGA,123456.789,5230.00000,N,01315.00000,E,1,8,1.0,34.6,M,,M,,"},
        {-33.87, -151.21, -2.0, 0.0,
         "$GPGGA,000000.000,3352.20000,S,15112.60000,W,1,8,1.0,-2.0,M,,M,,"},
        {0.0, 0.0, 0.0, 86399.9996, // rounds to the next day's midnight
         "$GPGGA,000000.000,0000.00000,N,00000.00000,E,1,8,1.0,0.0,M,,M,,"},
        {1.0, 2.0, 0.0, -1.0, "$GPGGA,235959.000,0100.00000,N,00200.00000,E,1,8,1.0,0.0,M,,M,,"},
    };
    for (const auto& c : cases) {
        const std::string s = NtripGgaUpload(c.Lat, c.Lon, c.Alt, c.Seconds);
        const std::string body = c.Body;
        EXPECT_EQ(s, body + "*" + ChecksumOf(s) + "\r\n");
        EXPECT_EQ(s.substr(0, body.size()), body);
    }
    // The first case whole, its checksum worked out apart from the code.
    EXPECT_EQ(NtripGgaUpload(52.5, 13.25, 34.56, 45296.789),
              "$GPGGA,123456.789,5230.00000,N,01315.00000,E,1,8,1.0,34.6,M,,M,,*49\r\n");
}

TEST(ReconnectBackoffTest, DoublesToAMinuteAndStartsOver) {
    ReconnectBackoff b;
    std::vector<int> waits;
    for (int i = 0; i < 9; ++i)
        waits.push_back(b.NextDelayS());
    EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    b.Reset();
    EXPECT_EQ(b.NextDelayS(), 1);
    EXPECT_EQ(b.NextDelayS(), 2);
}

} // namespace
} // namespace veltrano
